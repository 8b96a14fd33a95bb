// Frames of another origin inside the real shell's POS page under Xvfb: they
// cannot take the window away without a user's click in them nor raise
// dialogs over the POS; frames of the POS origin and clicked links can.
#include <gtest/gtest.h>

#include "tests/support/driven_shell.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test_support::DrivenShell;
using test_support::FixturePosServer;

class FrameGuard : public testing::Test {
 protected:
  FrameGuard() : foreign_(shell_.other_origin()) {}

  void SetUp() override {
    // The POS document the steps run in, marked so that a replaced one shows.
    ASSERT_EQ(shell_.step("window.marker = 'the first POS document'; return location.href;"),
              ok(shell_.pos().origin() + "/"))
        << shell_.diagnostics();
  }

  static json ok(json value) { return json{{"ok", true}, {"value", std::move(value)}}; }

  // Puts a probe frame of `origin` at the top left of the POS page.
  void add_probe(const std::string& origin, const std::string& query) {
    const std::string src = origin + "/frame_probe.html?" + query;
    ASSERT_EQ(shell_.step("var frame = document.createElement('iframe');"
                          "frame.src = " +
                          json(src).dump() +
                          ";"
                          "frame.style.cssText = 'position:fixed;left:0;top:0;width:400px;"
                          "height:300px;border:0;z-index:9';"
                          "document.body.appendChild(frame); return true;"),
              ok(true))
        << shell_.diagnostics();
  }

  json probe(const std::string& name) {
    return shell_.reports()->wait_for("probe:" + name, 20s).value_or(json("no report"));
  }

  // Whether the POS document is still the first one; its address otherwise.
  // A document that is being replaced may take a step and never answer it:
  // while a navigation may be under way, ask with a short wait, again.
  json document_now(std::chrono::milliseconds wait = 30s) {
    return shell_.step(
        "return window.marker === 'the first POS document' ? 'unchanged' : location.href;",
        nullptr, wait);
  }
  bool document_becomes(const std::string& url) {
    return shell_.eventually([&] { return document_now(2s) == ok(url); });
  }

  static std::string encoded(const std::string& url) {
    std::string out;
    for (unsigned char c : url) {
      if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
        out += char(c);
      } else {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", c);
        out += hex;
      }
    }
    return out;
  }

  void click_frame() {
    shell_.x({"xdotool", "mousemove", "--window", shell_.window_id(), "200", "150", "click", "1"});
  }

  DrivenShell shell_;
  std::unique_ptr<FixturePosServer> foreign_;
};

TEST_F(FrameGuard, AForeignFrameCannotNavigateTheTopWithoutAClick) {
  const std::string to = shell_.pos().origin() + "/?taken";
  add_probe(foreign_->origin(), "do=top&to=" + encoded(to));
  EXPECT_EQ(probe("top"), json({{"threw", "SecurityError"}})) << shell_.diagnostics();
  EXPECT_EQ(document_now(), ok("unchanged"));
}

TEST_F(FrameGuard, AFrameOfThePosOriginNavigatesTheTop) {
  const std::string to = shell_.pos().origin() + "/?moved";
  add_probe(shell_.pos().origin(), "do=top&to=" + encoded(to));
  EXPECT_TRUE(document_becomes(to)) << shell_.diagnostics();
}

TEST_F(FrameGuard, AClickedLinkInAForeignFrameNavigatesTheTop) {
  const std::string to = shell_.pos().origin() + "/?clicked";
  add_probe(foreign_->origin(), "do=link&to=" + encoded(to));
  ASSERT_EQ(probe("link"), json("ready"));
  click_frame();
  EXPECT_TRUE(document_becomes(to)) << shell_.diagnostics();
}

TEST_F(FrameGuard, AForeignFramesDialogsAndPrintAreQuiet) {
  add_probe(foreign_->origin(), "do=dialogs");
  EXPECT_EQ(probe("dialogs"), json({{"alert", "undefined"},
                                    {"confirm", "false"},
                                    {"prompt", "null"},
                                    {"execPrint", "false"},
                                    {"ownFrameAlert", "undefined"},
                                    {"afterReplacing", "undefined false"}}))
      << shell_.diagnostics();
  // The POS page goes on answering; no print dialog or other window came up.
  EXPECT_EQ(document_now(), ok("unchanged"));
  const auto windows = test_support::words(shell_.x(
      {"xdotool", "search", "--onlyvisible", "--pid", std::to_string(shell_.shell().pid())}));
  EXPECT_EQ(windows, std::vector<std::string>{shell_.window_id()});
}

TEST_F(FrameGuard, AFrameOfThePosOriginStillAsksTheUser) {
  add_probe(shell_.pos().origin(), "do=confirm");
  ASSERT_EQ(probe("confirm"), json("asking"));
  // The confirm waits for the user; Return accepts it.
  ASSERT_TRUE(shell_.eventually([&] {
    shell_.x({"xdotool", "windowactivate", "--sync", shell_.window_id()});
    shell_.x({"xdotool", "key", "Return"});
    return shell_.reports()->wait_for_count_above("probe:confirm", 1, 500ms);
  })) << shell_.diagnostics();
  EXPECT_EQ(probe("confirm"), json({{"confirmed", true}}));
}

}  // namespace
