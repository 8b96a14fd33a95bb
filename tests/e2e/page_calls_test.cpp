// The real shell under Xvfb, pointed at a loopback fixture POS page that
// drives the page-call bridge and reports back.
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/fixture_pos_server.h"
#include "tests/support/shell_process.h"
#include "tests/support/virtual_display.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test_support::FixturePosServer;
using test_support::ReportBook;

// Both helpers build the shape the fixture page reports for a call that has settled, rejected or
// resolved.
json rejected(const std::string& text) { return json{{"ok", false}, {"error", text}}; }
json resolved(json value) { return json{{"ok", true}, {"value", std::move(value)}}; }

// Two fixture servers write into one report book, so a single wait_for can see reports from pages
// of either origin, keyed as "frame:" plus that origin.
class PageCalls : public testing::Test {
 protected:
  void SetUp() override {
    reports_ = std::make_shared<ReportBook>();
    pos_ = std::make_unique<FixturePosServer>(reports_);
    other_ = std::make_unique<FixturePosServer>(reports_);
    // Each server's pages need both origins, and these are known only once both servers exist;
    // every placeholder is set before the shell starts and loads the first page.
    for (auto* server : {pos_.get(), other_.get()}) {
      server->set_placeholder("POS_ORIGIN", pos_->origin());
      server->set_placeholder("OTHER_ORIGIN", other_->origin());
    }
    // Created before the shell, which is given this display.
    display_ = std::make_unique<test_support::VirtualDisplay>();
    shell_ = std::make_unique<test_support::ShellProcess>(
        *display_, test_support::ShellOptions{.pos_url = pos_->origin(), .extra_env = {}});
  }

  // Waits up to 30 s. On a timeout it records a non-fatal failure with the shell's stderr and
  // returns null, so the test goes on and the expectations that follow fail on their own.
  json report(const std::string& name) {
    auto value = reports_->wait_for(name, 30s);
    if (!value) {
      ADD_FAILURE() << "no report " << name << "; shell stderr:\n" << shell_->stderr_text();
      return json();
    }
    return *value;
  }

  // Members are destroyed in reverse order, so the shell goes first, then the display, then both
  // servers and finally the book they share.
  std::shared_ptr<ReportBook> reports_;
  std::unique_ptr<FixturePosServer> pos_, other_;
  std::unique_ptr<test_support::VirtualDisplay> display_;
  std::unique_ptr<test_support::ShellProcess> shell_;
};

TEST_F(PageCalls, FromThePosPageToAnotherOriginAndBack) {
  // Taken as the page starts: the desktop flags and the exact member list of the native bridge
  // object.
  const json early = report("early");
  EXPECT_EQ(early["isDesktop"], true);
  EXPECT_EQ(early["native"], "object");
  EXPECT_EQ(early["members"],
            json::parse(R"(["emitNetworkStatus","emitBarcode","emitUpdate","emitFullscreenState",
              "minimize","toggleMaximize","close","toggleFullscreen","setFullscreen","startDrag"])"));
  EXPECT_EQ(early["shell"], "object");
  EXPECT_EQ(early["internals"], "object");

  const json calls = report("calls");
  EXPECT_EQ(calls["origin"], resolved(pos_->origin()));
  // Argument errors are compared as whole texts, naming both the argument and the command.
  EXPECT_EQ(calls["missing"],
            rejected("invalid args `fullscreen` for command `set_fullscreen_window`: command "
                     "set_fullscreen_window missing required key fullscreen"));
  EXPECT_EQ(calls["wrongType"],
            rejected("invalid args `fullscreen` for command `set_fullscreen_window`: invalid "
                     "type: integer `1`, expected a boolean"));
  EXPECT_EQ(calls["nullBool"],
            rejected("invalid args `fullscreen` for command `set_fullscreen_window`: invalid "
                     "type: null, expected a boolean"));
  EXPECT_EQ(calls["bytes"],
            rejected("invalid args `origin` for command `set_runtime_origin`: command "
                     "set_runtime_origin expected a value for key origin but the IPC call used a "
                     "bytes payload"));
  EXPECT_EQ(calls["printerType"],
            rejected("invalid args `printer` for command `print_invoice`: invalid type: integer "
                     "`5`, expected a string"));
  // On the POS origin an unknown name is refused, never "not found".
  EXPECT_EQ(calls["unknownOwn"], rejected("Command no_such_command not allowed by ACL"));
  // Names are matched exactly: a capitalised command is refused, not mapped to the lower-case one.
  EXPECT_EQ(calls["capitalised"], rejected("Command Minimize_window not allowed by ACL"));
  EXPECT_EQ(calls["setTitle"], rejected("Command plugin:window|set_title not allowed by ACL"));
  EXPECT_EQ(calls["appVersion"], resolved("1.1.29"));
  EXPECT_EQ(calls["isMaximized"]["ok"], true);
  // Asked through the page's own call and through the framework, the maximised state must agree.
  EXPECT_EQ(calls["frameworkIsMaximized"], calls["isMaximized"]);
  EXPECT_EQ(calls["shellOpenFile"]["ok"], false);
  EXPECT_EQ(calls["title"], resolved("Velmorika POS"));
  // An asynchronous command replies from its worker task.
  EXPECT_EQ(calls["updateState"]["ok"], true) << calls["updateState"];
  EXPECT_GT(calls["innerSize"]["value"]["width"].get<int>(), 0);
  ASSERT_EQ(calls["monitors"]["value"].size(), 1u);
  // The virtual display shows up as a single 1280 by 800 monitor, which must also be the primary
  // one.
  EXPECT_EQ(calls["monitors"]["value"][0]["size"], json::parse(R"({"width":1280,"height":800})"));
  EXPECT_EQ(calls["primary"]["value"], calls["monitors"]["value"][0]);
  EXPECT_EQ(calls["windows"], resolved(json::array({"main"})));
  // A reply carrying script text stays text.
  EXPECT_EQ(calls["scriptName"], rejected("Command x\");window.__pwned=1;(\" not allowed by ACL"));
  // The assignment carried inside the refused name never ran in the page.
  EXPECT_EQ(calls["pwned"], false);

  // Calls made without the key or with a wrong key got no answer, and a keyed call afterwards is
  // still answered.
  const json keyless = report("keyless");
  EXPECT_EQ(keyless["noKey"], false);
  EXPECT_EQ(keyless["wrongKey"], false);
  EXPECT_EQ(keyless["afterwards"], resolved(pos_->origin()));

  // A frame of another origin inside the POS page is judged by its own origin.
  EXPECT_EQ(report("frame:" + other_->origin()),
            rejected("Command get_runtime_origin not allowed by ACL"));

  // After the switch the new origin is admitted and the old one refused.
  const json switched = report("switched");
  // The document loaded on the new origin still gets the bridge.
  EXPECT_EQ(switched["early"]["isDesktop"], true);
  EXPECT_EQ(switched["origin"], resolved(other_->origin()));
  EXPECT_EQ(report("frame:" + pos_->origin()),
            rejected("Command get_runtime_origin not allowed by ACL"));
  // The shell survived every refused and malformed call.
  EXPECT_TRUE(shell_->running()) << shell_->stderr_text();
}

}  // namespace
