// The push rules of the network status, with a scripted main window and an
// event loop on a thread of its own; the test thread plays the worker.
#include "src/commands/network/emit_network_status.h"

#include <gtest/gtest.h>

#include "tests/support/loop_thread_dispatcher.h"
#include "tests/support/status_push_lines.h"
#include "tests/support/window_double.h"

namespace {

using test_support::LoopThreadDispatcher;
using test_support::WindowDouble;
using velmorika::AppConfig;
using velmorika::NetworkStatus;
using velmorika::StatusPush;

using namespace test_support::status_push;

class EmitNetworkStatus : public testing::Test {
 protected:
  // Registers the window double before managing a fresh AppConfig built with both arguments empty,
  // so every test starts with the same main window and config state.
  EmitNetworkStatus() {
    app_->add_window(window_);
    app_->manage(AppConfig(std::nullopt, std::nullopt));
  }

  // Pushes, then waits for the posted evaluation so the window can be read.
  void emit(NetworkStatus status, StatusPush push = StatusPush::kIfChanged) {
    velmorika::emit_network_status(*app_, config(), status, push);
    loop_->flush();
  }
  AppConfig& config() { return app_->state<AppConfig>(); }

  // loop_ is declared before app_ because members are initialised in declaration order and app_'s
  // initialiser hands loop_ to the App; window_ only needs to exist before the constructor body
  // runs.
  std::shared_ptr<LoopThreadDispatcher> loop_ = std::make_shared<LoopThreadDispatcher>();
  std::shared_ptr<fw::App> app_ = std::make_shared<fw::App>(fw::Context{}, loop_);
  std::shared_ptr<WindowDouble> window_ = std::make_shared<WindowDouble>();
};

TEST_F(EmitNetworkStatus, PushLines) {
  EXPECT_EQ(velmorika::network_status_push_line(NetworkStatus::kOnline), kOnline);
  EXPECT_EQ(velmorika::network_status_push_line(NetworkStatus::kDegraded), kDegraded);
  EXPECT_EQ(velmorika::network_status_push_line(NetworkStatus::kOffline), kOffline);
}

// Trace: the first Online is a change and is pushed, the second is unchanged and dropped, Degraded
// is a change, and the forced Degraded is pushed although unchanged, which gives three lines.
TEST_F(EmitNetworkStatus, PushesOnlyChangesUnlessForced) {
  emit(NetworkStatus::kOnline);
  emit(NetworkStatus::kOnline);
  emit(NetworkStatus::kDegraded);
  emit(NetworkStatus::kDegraded, StatusPush::kForced);
  EXPECT_EQ(window_->evaluated(), (std::vector<std::string>{kOnline, kDegraded, kDegraded}));
}

// The forced Offline reaches the page but is not recorded, so the last status stays Online and the
// next plain Offline still counts as a change and is pushed.
TEST_F(EmitNetworkStatus, AForcedPushLeavesTheLastStatusAlone) {
  emit(NetworkStatus::kOnline);
  emit(NetworkStatus::kOffline, StatusPush::kForced);
  EXPECT_EQ(config().last_network_status(), NetworkStatus::kOnline);
  emit(NetworkStatus::kOffline);  // the next monitor cycle tells it again
  EXPECT_EQ(window_->evaluated(), (std::vector<std::string>{kOnline, kOffline, kOffline}));
}

TEST_F(EmitNetworkStatus, AChangeWhileMinimisedOrHiddenCountsAsTold) {
  for (const bool hidden : {false, true}) {
    SCOPED_TRACE(hidden ? "hidden" : "minimised");
    // Each pass gets a fresh double, so the final expectation sees only that pass's evaluations.
    window_ = std::make_shared<WindowDouble>();
    app_->add_window(window_);
    // The forced push and the explicit record bring the last status back to Online even on the
    // second pass, which would otherwise start from the Offline the first pass recorded.
    emit(NetworkStatus::kOnline, StatusPush::kForced);
    config().record_network_status_if_changed(NetworkStatus::kOnline);
    if (hidden) {
      window_->set_visible(false);
    } else {
      window_->set_minimized(true);
    }
    emit(NetworkStatus::kOffline);
    EXPECT_EQ(config().last_network_status(), NetworkStatus::kOffline);
    emit(NetworkStatus::kOffline, StatusPush::kForced);  // the page asked meanwhile
    window_->set_visible(true);
    window_->set_minimized(false);
    emit(NetworkStatus::kOffline);  // restored: nothing new to tell
    emit(NetworkStatus::kOffline, StatusPush::kForced);
    // Of the four Offline pushes after the window was minimised or hidden, exactly one reaches the
    // page, yet the change was recorded while the page could not see it.
    EXPECT_EQ(window_->evaluated(), (std::vector<std::string>{kOnline, kOffline}));
  }
}

TEST_F(EmitNetworkStatus, FailedWindowQuestionsDoNotStopThePush) {
  window_->set_query_error("no answer");
  emit(NetworkStatus::kDegraded);
  EXPECT_EQ(window_->evaluated(), std::vector<std::string>{kDegraded});
}

// Both window questions asked during one push are answered on the loop's thread, not on the test
// thread that called emit.
TEST_F(EmitNetworkStatus, WindowQuestionsAreAnsweredOnTheEventLoop) {
  emit(NetworkStatus::kOnline);
  const auto threads = window_->question_threads();
  ASSERT_EQ(threads.size(), 2u);
  for (const std::thread::id id : threads) EXPECT_EQ(id, loop_->loop_thread_id());
}

TEST_F(EmitNetworkStatus, NoMainWindowMeansNoPushButTheStatusIsRecorded) {
  app_->remove_window("main");
  emit(NetworkStatus::kOnline);
  EXPECT_EQ(config().last_network_status(), NetworkStatus::kOnline);

  // A main window hosting a foreign webview is no main window either.
  auto shared = std::make_shared<WindowDouble>("main");
  shared->set_webview_labels({"main", "other"});
  app_->add_window(shared);
  emit(NetworkStatus::kOffline);
  EXPECT_TRUE(shared->evaluated().empty());
  EXPECT_TRUE(window_->evaluated().empty());
}

}  // namespace
