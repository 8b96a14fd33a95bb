// The main view's answer to its web process ending: the POS origin in force
// again, at most three times a minute, then the splash with a way back.
#include "src/lib/main_view_recovery.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "framework/dispatcher.h"
#include "src/lib/reload_budget.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_double.h"

namespace {

using namespace std::chrono_literals;
using test_support::WindowDouble;
using velmorika::ReloadBudget;

// A sliding window: in the third case 61 is allowed because 0 has left the minute, 62 and 89 are
// refused because 30, 50 and 61 still count, and 90 is allowed because an attempt exactly 60
// seconds old no longer counts, as 60 after 0 in the second case also shows.
TEST(ReloadBudget, AtMostThreeWithinAnyMinute) {
  struct Case {
    std::vector<int> seconds;  // reload attempts, seconds from the start
    std::vector<bool> allowed;
  };
  const std::vector<Case> cases = {
      {{0, 1, 2, 3}, {true, true, true, false}},
      {{0, 1, 2, 59, 60}, {true, true, true, false, true}},
      {{0, 30, 50, 61, 62, 89, 90}, {true, true, true, true, false, false, true}},
      // A refused attempt does not count against later ones.
      {{0, 0, 0, 0, 0, 60}, {true, true, true, false, false, true}},
  };
  for (const auto& c : cases) {
    // A fresh budget for each case, so no attempts carry over between cases.
    ReloadBudget budget(3, 60s);
    const auto start = ReloadBudget::Clock::now();
    for (size_t i = 0; i < c.seconds.size(); ++i)
      EXPECT_EQ(budget.take(start + std::chrono::seconds(c.seconds[i])), c.allowed[i])
          << "case starting " << c.seconds[0] << ", attempt " << i;
  }
}

// The spinner goes, the connecting line becomes the stopped notice with a Try again link, and the
// double quotes, angle brackets and ampersand in the URL are escaped as entities.
TEST(StoppedSplashPage, SaysThePageStoppedAndLinksToThePosOrigin) {
  const std::string splash =
      "<body><div class=\"wrap\"><div class=\"spinner\"></div><h1>Velmorika POS</h1>"
      "<p>Connecting to your shop…</p></div></body>";
  const std::string page = velmorika::stopped_splash_page(splash, "https://pos.test/?a=\"<b>\"&c");
  EXPECT_EQ(page,
            "<body><div class=\"wrap\"><h1>Velmorika POS</h1><p class=\"stopped\">The POS page "
            "stopped. <a href=\"https://pos.test/?a=&quot;&lt;b&gt;&quot;&amp;c\" "
            "style=\"color:#fff\">Try again</a></p></div></body>");
  // A splash without the connecting line still gets the line.
  EXPECT_NE(velmorika::stopped_splash_page("<body></body>", "https://pos.test/")
                .find("The POS page stopped."),
            std::string::npos);
}

class MainViewRecovery : public testing::Test {
 protected:
  // The environment is set before attaching, and the destructor unsets only the POS URL.
  MainViewRecovery() {
    setenv("XDG_DATA_HOME", (dir_.path() / "data").c_str(), 1);
    setenv("VELMORIKA_POS_URL", "http://127.0.0.1:4321", 1);
    velmorika::attach_main_view_recovery(app_, window_);
  }
  ~MainViewRecovery() override { unsetenv("VELMORIKA_POS_URL"); }

  test_support::TempDir dir_;
  std::shared_ptr<fw::App> app_ =
      std::make_shared<fw::App>(fw::Context{}, fw::make_inline_dispatcher());
  std::shared_ptr<WindowDouble> window_ = std::make_shared<WindowDouble>();
};

// All four terminations fall within one minute: the first three pass the budget and navigate to
// the origin then in force, with a trailing slash added, and the fourth is refused and loads the
// splash, whose link also points at the new origin.
TEST_F(MainViewRecovery, ReloadsTheOriginInForceThenShowsTheStoppedSplash) {
  const fw::WindowEvent ended{fw::WindowEventKind::web_process_terminated};
  window_->fire(ended);
  // Resolved at each reload: a changed origin is the one loaded.
  setenv("VELMORIKA_POS_URL", "http://127.0.0.1:4322", 1);
  window_->fire(ended);
  window_->fire(ended);
  window_->fire(ended);
  EXPECT_EQ(window_->requests,
            (std::vector<std::string>{
                "navigate http://127.0.0.1:4321/", "navigate http://127.0.0.1:4322/",
                "navigate http://127.0.0.1:4322/", "load_html appasset://localhost/index.html"}));
  EXPECT_NE(window_->html.find("href=\"http://127.0.0.1:4322/\""), std::string::npos)
      << window_->html;
}

// Only the end of the web process triggers recovery; these kinds make no navigation and load no
// HTML.
TEST_F(MainViewRecovery, OtherWindowEventsReloadNothing) {
  for (auto kind : {fw::WindowEventKind::page_loaded, fw::WindowEventKind::destroyed,
                    fw::WindowEventKind::focused, fw::WindowEventKind::other})
    window_->fire({kind});
  EXPECT_TRUE(window_->requests.empty());
}

}  // namespace
