// The network status of the real shell as a fixture POS page sees it, with
// the fixture server's /health answering what the test says.
#include <gtest/gtest.h>

#include <thread>

#include "tests/support/driven_shell.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test_support::DrivenShell;

json resolved(json value) { return json{{"ok", true}, {"value", std::move(value)}}; }

// What the page of `origin` was told about the network, once it holds
// `count` statuses.
json network_told(DrivenShell& shell, size_t count, const std::string& origin = {}) {
  return shell.seen([&](const json& seen) { return seen["network"].size() >= count; }, origin)
      .value("network", json());
}

TEST(NetworkStatusE2E, TheLoadedPosPageIsToldTheFirstStatusOnce) {
  DrivenShell shell;
  // The monitor's first probe runs while the splash page is shown; the POS
  // page is told that status when it has loaded.
  EXPECT_EQ(network_told(shell, 1), json::array({"online"})) << shell.diagnostics();
  EXPECT_GE(shell.pos().health_requests(), 1u);
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(shell.seen_now()["network"], json::array({"online"}));
}

TEST(NetworkStatusE2E, GetNetworkStatusProbesPushesAndRepliesEvenWhenUnchanged) {
  DrivenShell shell;
  ASSERT_EQ(network_told(shell, 1), json::array({"online"})) << shell.diagnostics();
  const size_t probes = shell.pos().health_requests();

  EXPECT_EQ(shell.step("return await invoke('get_network_status');"), resolved("online"));
  EXPECT_EQ(shell.pos().health_requests(), probes + 1);
  EXPECT_EQ(network_told(shell, 2), json::array({"online", "online"}));

  shell.pos().set_health_status(503);
  EXPECT_EQ(shell.step("return await invoke('get_network_status');"), resolved("degraded"));
  EXPECT_EQ(network_told(shell, 3), json::array({"online", "online", "degraded"}));
}

TEST(NetworkStatusE2E, AfterSetRuntimeOriginTheNewPageIsToldTheNewServersStatus) {
  DrivenShell shell;
  ASSERT_EQ(network_told(shell, 1), json::array({"online"})) << shell.diagnostics();
  auto other = shell.other_origin();
  other->set_health_status(503);

  // The page is replaced as soon as the origin is set; its reply may not
  // make it back, the new document shows the move.
  shell.pos().queue_step("await invoke('set_runtime_origin', { origin: '" + other->origin() +
                         "' });");
  // The first status the new document hears is its own server's, not the
  // old server's "online" (the monitor's next cycle is 30 s away).
  EXPECT_EQ(network_told(shell, 1, other->origin()), json::array({"degraded"}))
      << shell.diagnostics();
  EXPECT_GE(other->health_requests(), 1u);

  // From now on the probe asks the new origin only.
  const size_t old_origin_probes = shell.pos().health_requests();
  const size_t new_origin_probes = other->health_requests();
  EXPECT_EQ(shell.step("return await invoke('get_network_status');", other.get()),
            resolved("degraded"));
  EXPECT_EQ(other->health_requests(), new_origin_probes + 1);
  EXPECT_EQ(shell.pos().health_requests(), old_origin_probes);
  EXPECT_EQ(network_told(shell, 2, other->origin()), json::array({"degraded", "degraded"}));
}

}  // namespace
