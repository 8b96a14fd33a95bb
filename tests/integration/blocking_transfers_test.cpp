// Stalled transfers never hold the command pool: on a pool of two workers,
// as on a two-core till, three update checks against a server that never
// answers leave the other asynchronous commands answering at once.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>

#include "framework/runtime.h"
#include "src/commands/network/app_config.h"
#include "src/lib/invoke_handler.h"
#include "tests/support/eventually.h"
#include "tests/support/http_server.h"
#include "tests/support/update_app_fixture.h"
#include "tests/support/update_server.h"

namespace {

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// Replies of the calls made so far, by command.
class Calls {
 public:
  explicit Calls(fw::AppHandle app) : app_(std::move(app)) {}

  void call(const std::string& command) {
    fw::Invoke invoke;
    invoke.command = command;
    invoke.body = json::object();
    invoke.app = app_;
    invoke.responder = fw::Responder([this, command](fw::Result<json> reply) {
      std::lock_guard lock(mutex_);
      replies_.emplace_back(command, reply ? reply->dump() : "error: " + reply.error());
    });
    ASSERT_TRUE(velmorika::dispatch_command(invoke, velmorika::shell_command_bodies()));
  }

  std::vector<std::string> replies_to(const std::string& command) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& [name, text] : replies_)
      if (name == command) out.push_back(text);
    return out;
  }

 private:
  fw::AppHandle app_;
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> replies_;
};

TEST(BlockingTransfers, StalledUpdateChecksLeaveOtherCommandsAnswering) {
  fw::Runtime two_workers(2);  // outlives every task of the app below
  test_support::HttpServer health(
      [](const test_support::ServerRequest&) { return test_support::ServerResponse::text("ok"); });
  auto updates = std::make_unique<test_support::UpdateServer>();
  updates->hang_manifest();
  test_support::UpdateAppFixture f(updates->manifest_url());
  f.app()->use_runtime(two_workers);
  f.app()->manage(velmorika::AppConfig(health.url("/health"), velmorika::build_health_client({})));
  Calls calls(f.app());

  for (int i = 0; i < 3; ++i) calls.call("check_for_updates");
  // All three are in flight at once, none queued behind another.
  EXPECT_TRUE(test_support::eventually([&] { return updates->http().request_count() == 3; }, 10s))
      << "update checks in flight: " << updates->http().request_count();

  calls.call("get_update_state");
  calls.call("get_network_status");
  // Promptly: the stalled checks are bounded by 30 s and more; these answer
  // in milliseconds unless they wait behind them.
  EXPECT_TRUE(test_support::eventually(
      [&] {
        return !calls.replies_to("get_update_state").empty() &&
               !calls.replies_to("get_network_status").empty();
      },
      10s));
  EXPECT_EQ(calls.replies_to("get_network_status"), std::vector<std::string>{"\"online\""});
  EXPECT_TRUE(calls.replies_to("check_for_updates").empty());

  // The server goes away: the stalled checks fail at once and reply.
  updates.reset();
  EXPECT_TRUE(
      test_support::eventually([&] { return calls.replies_to("check_for_updates").size() == 3; }));
}

}  // namespace
