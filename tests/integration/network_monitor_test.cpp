// get_network_status and the network monitor end to end: real probes against
// a loopback health endpoint, a scripted main window, an event loop on its
// own thread.
#include "src/commands/network/network_monitor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "src/commands/network/emit_network_status.h"
#include "src/commands/network/get_network_status.h"
#include "tests/support/eventually.h"
#include "tests/support/http_server.h"
#include "tests/support/loop_thread_dispatcher.h"
#include "tests/support/status_push_lines.h"
#include "tests/support/window_double.h"

namespace {

using namespace std::chrono_literals;
using test_support::eventually;
using test_support::HttpServer;
using test_support::ServerRequest;
using test_support::ServerResponse;
using velmorika::AppConfig;
using velmorika::NetworkStatus;

using namespace test_support::status_push;

// Serves /health on loopback with a status read from an atomic, so tests can change it while
// probes run on other threads. UI pushes go through a dispatcher with its own loop thread and land
// in a window double that records each evaluated script.
class NetworkStatusLive : public testing::Test {
 protected:
  void use_config(std::uint64_t poll_interval_secs) {
    // The window is added before the config is managed, so the first push already has a target.
    app_->add_window(window_);
    app_->manage(
        AppConfig(server_.url("/health"), velmorika::build_health_client({}), poll_interval_secs));
  }

  std::atomic<int> health_status_{204};
  HttpServer server_{[this](const ServerRequest&) {
    return ServerResponse::status_only(health_status_.load(), "Whatever");
  }};
  std::shared_ptr<test_support::LoopThreadDispatcher> loop_ =
      std::make_shared<test_support::LoopThreadDispatcher>();
  // loop_ is the app's dispatcher, which is why tests flush it before reading what the window
  // received.
  std::shared_ptr<fw::App> app_ = std::make_shared<fw::App>(fw::Context{}, loop_);
  std::shared_ptr<test_support::WindowDouble> window_ =
      std::make_shared<test_support::WindowDouble>();
};

TEST_F(NetworkStatusLive, GetNetworkStatusProbesPushesAndReplies) {
  use_config(30);
  // 503 is reported as "degraded".
  health_status_ = 503;
  EXPECT_EQ(velmorika::get_network_status(*app_), "degraded");
  EXPECT_EQ(velmorika::get_network_status(*app_), "degraded");
  loop_->flush();
  // Forced: told every time, and the monitor's record is left alone.
  EXPECT_EQ(window_->evaluated(), (std::vector<std::string>{kDegraded, kDegraded}));
  // An empty optional shows that forced probes did not set the status the monitor compares
  // against.
  EXPECT_FALSE(app_->state<AppConfig>().last_network_status());

  // A minimized window gets no push, but the call still returns the fresh status.
  window_->set_minimized(true);
  health_status_ = 204;
  EXPECT_EQ(velmorika::get_network_status(*app_), "online");
  loop_->flush();
  EXPECT_EQ(window_->evaluated().size(), 2u);
}

TEST_F(NetworkStatusLive, TheCommandRunsOnTheRuntimeAndReplies) {
  use_config(30);
  // The promise carries the reply from the runtime thread to the test thread. The 20 s wait bounds
  // a hang.
  std::promise<fw::Result<nlohmann::ordered_json>> reply;
  velmorika::spawn_get_network_status(
      app_, fw::Responder([&](fw::Result<nlohmann::ordered_json> r) { reply.set_value(r); }));
  auto future = reply.get_future();
  ASSERT_EQ(future.wait_for(20s), std::future_status::ready);
  const auto result = future.get();
  ASSERT_TRUE(result);
  // The reply is the status as a JSON string.
  EXPECT_EQ(result->dump(), "\"online\"");
}

TEST_F(NetworkStatusLive, MonitorPushesOnceThenOnlyChanges) {
  // Polls every second with two workers.
  use_config(1);
  fw::Runtime runtime(2);
  runtime.spawn(velmorika::network_monitor(app_));
  ASSERT_TRUE(eventually([&] { return window_->evaluated().size() == 1; }));
  // At least three requests means at least two more probes with an unchanged status, none of which
  // pushed.
  ASSERT_TRUE(eventually([&] { return server_.request_count() >= 3; }));
  loop_->flush();
  EXPECT_EQ(window_->evaluated(), std::vector<std::string>{kOnline});

  // The status change must produce exactly one new push.
  health_status_ = 404;
  ASSERT_TRUE(eventually([&] { return window_->evaluated().size() == 2; }));
  EXPECT_EQ(window_->evaluated().back(), kDegraded);
}

TEST_F(NetworkStatusLive, MonitorSleepsWithoutHoldingAWorker) {
  use_config(30);
  // With a single worker, a monitor that blocked while waiting would keep the spawned task below
  // from running.
  fw::Runtime runtime(1);
  runtime.spawn(velmorika::network_monitor(app_));
  ASSERT_TRUE(eventually([&] { return window_->evaluated().size() == 1; }));
  // The one worker must be free while the monitor waits its 30 s.
  std::promise<void> ran;
  runtime.spawn([&] { ran.set_value(); });
  EXPECT_EQ(ran.get_future().wait_for(15s), std::future_status::ready);
  // Still only the first probe: the 30 s wait has not elapsed.
  EXPECT_EQ(server_.request_count(), 1u);
}

}  // namespace
