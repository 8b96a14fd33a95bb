// A new document of the main window is told the last recorded network status.
#include "src/commands/network/network_status_on_page_load.h"

#include <gtest/gtest.h>

#include "framework/dispatcher.h"
#include "src/commands/network/app_config.h"
#include "tests/support/window_double.h"

namespace {

using test_support::WindowDouble;
using velmorika::AppConfig;
using velmorika::NetworkStatus;

// The exact scripts expected for the online and degraded statuses.
const std::string kOnline = "window.__DESKTOP_NATIVE__?.emitNetworkStatus?.(\"online\");";
const std::string kDegraded = "window.__DESKTOP_NATIVE__?.emitNetworkStatus?.(\"degraded\");";
const fw::WindowEvent kPageLoaded{fw::WindowEventKind::page_loaded};

// The dispatcher runs posted work inline, so a push has happened by the time fire returns.
class NetworkStatusOnPageLoad : public testing::Test {
 protected:
  NetworkStatusOnPageLoad() {
    app_->manage(AppConfig(std::nullopt, std::nullopt));
    app_->add_window(window_);
    velmorika::attach_network_status_on_page_load(app_, window_);
  }
  AppConfig& config() { return app_->state<AppConfig>(); }

  std::shared_ptr<fw::App> app_ =
      std::make_shared<fw::App>(fw::Context{}, fw::make_inline_dispatcher());
  std::shared_ptr<WindowDouble> window_ = std::make_shared<WindowDouble>();
};

// Until a status is recorded, a finished load has nothing to tell.
TEST_F(NetworkStatusOnPageLoad, NothingRecordedYetPushesNothing) {
  window_->fire(kPageLoaded);
  EXPECT_TRUE(window_->scripts.empty());
}

// Each finished load pushes whatever status is recorded at that moment, so the Degraded recorded
// later reaches the next document.
TEST_F(NetworkStatusOnPageLoad, EachLoadedDocumentIsToldTheLastStatusOnce) {
  // The monitor's first push went to a document that was replaced.
  ASSERT_TRUE(config().record_network_status_if_changed(NetworkStatus::kOnline));
  window_->fire(kPageLoaded);
  EXPECT_EQ(window_->scripts, std::vector<std::string>{kOnline});

  // Only a finished load pushes; the window's other events do not.
  for (auto kind :
       {fw::WindowEventKind::resized, fw::WindowEventKind::moved, fw::WindowEventKind::focused,
        fw::WindowEventKind::close_requested, fw::WindowEventKind::other})
    window_->fire({kind});
  EXPECT_EQ(window_->scripts, std::vector<std::string>{kOnline});

  ASSERT_TRUE(config().record_network_status_if_changed(NetworkStatus::kDegraded));
  window_->fire(kPageLoaded);
  EXPECT_EQ(window_->scripts, (std::vector<std::string>{kOnline, kDegraded}));
}

// The push on load neither records nor clears anything, so recording Online again still reports no
// change.
TEST_F(NetworkStatusOnPageLoad, ThePushRecordsNothing) {
  ASSERT_TRUE(config().record_network_status_if_changed(NetworkStatus::kOnline));
  window_->fire(kPageLoaded);
  EXPECT_EQ(config().last_network_status(), NetworkStatus::kOnline);
  // The monitor's next unchanged status is still not pushed again.
  EXPECT_FALSE(config().record_network_status_if_changed(NetworkStatus::kOnline));
}

// Neither minimising nor hiding stops the push on load: both loads are told Online.
TEST_F(NetworkStatusOnPageLoad, ADocumentLoadedWhileMinimisedOrHiddenIsToldAllTheSame) {
  ASSERT_TRUE(config().record_network_status_if_changed(NetworkStatus::kOnline));
  window_->minimized = true;
  window_->fire(kPageLoaded);
  window_->minimized = false;
  window_->visible = false;
  window_->fire(kPageLoaded);
  EXPECT_EQ(window_->scripts, (std::vector<std::string>{kOnline, kOnline}));
}

// The failed evaluation leaves no script, and no later retry happens once evaluation works again.
TEST_F(NetworkStatusOnPageLoad, AFailedEvaluationIsDropped) {
  ASSERT_TRUE(config().record_network_status_if_changed(NetworkStatus::kOnline));
  window_->eval_fails = true;
  window_->fire(kPageLoaded);
  window_->eval_fails = false;
  EXPECT_TRUE(window_->scripts.empty());
}

// The app expires once its last shared_ptr goes out of scope, so the handler does not own it; a
// later load then pushes nothing although a status was recorded.
TEST(NetworkStatusOnPageLoadLifetime, TheHandlerKeepsNeitherTheAppNorTheWindowAlive) {
  auto window = std::make_shared<WindowDouble>();
  std::weak_ptr<fw::App> gone;
  {
    auto app = std::make_shared<fw::App>(fw::Context{}, fw::make_inline_dispatcher());
    app->manage(AppConfig(std::nullopt, std::nullopt));
    ASSERT_TRUE(app->state<AppConfig>().record_network_status_if_changed(NetworkStatus::kOnline));
    velmorika::attach_network_status_on_page_load(app, window);
    gone = app;
  }
  EXPECT_TRUE(gone.expired());
  window->fire(kPageLoaded);
  EXPECT_TRUE(window->scripts.empty());
}

}  // namespace
