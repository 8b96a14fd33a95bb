// One full cycle of the network monitor (it probes every 30 s) in two real
// shells side by side: one stays in view with nothing changing, the other is
// minimised while its status changes. Built and registered on its own, with
// a time limit that allows for the wait (tests/cmake/e2e.cmake).
#include <gtest/gtest.h>

#include <thread>

#include "tests/support/driven_shell.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test_support::DrivenShell;

json resolved(json value) { return json{{"ok", true}, {"value", std::move(value)}}; }

json network_told(DrivenShell& shell, size_t count) {
  return shell.seen([&](const json& seen) { return seen["network"].size() >= count; })
      .value("network", json());
}

TEST(NetworkMonitorCycle, NothingIsRepeatedWhileUnchangedNorPushedToAMinimisedWindow) {
  DrivenShell steady;
  DrivenShell minimised;
  ASSERT_EQ(network_told(steady, 1), json::array({"online"})) << steady.diagnostics();
  ASSERT_EQ(network_told(minimised, 1), json::array({"online"})) << minimised.diagnostics();

  ASSERT_EQ(minimised.step("window.__DESKTOP_NATIVE__.minimize();"), resolved(nullptr));
  ASSERT_TRUE(DrivenShell::eventually([&] { return minimised.iconic(); }));
  minimised.pos().set_health_status(503);

  // The second probe of each monitor, then time for a push to land.
  ASSERT_TRUE(DrivenShell::eventually(
      [&] { return steady.pos().health_requests() >= 2 && minimised.pos().health_requests() >= 2; },
      45s));
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(steady.seen_now()["network"], json::array({"online"}));
  EXPECT_EQ(minimised.seen_now()["network"], json::array({"online"}));

  // Asked while minimised: probes and replies, pushes nothing.
  EXPECT_EQ(minimised.step("return await invoke('get_network_status');"), resolved("degraded"));

  // Restored, the window is told nothing: the change counts as told.
  minimised.x({"xdotool", "windowactivate", "--sync", minimised.window_id()});
  ASSERT_TRUE(DrivenShell::eventually([&] { return !minimised.iconic(); }));
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(minimised.seen_now()["network"], json::array({"online"}));

  // Asked once more, in view: probes, pushes and replies.
  EXPECT_EQ(minimised.step("return await invoke('get_network_status');"), resolved("degraded"));
  EXPECT_EQ(network_told(minimised, 2), json::array({"online", "degraded"}));
}

}  // namespace
