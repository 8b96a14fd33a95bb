// Printing on a till whose print system is down: the real shell talks to a
// private CUPS daemon, which is ended (nothing listens any more) or frozen
// (connections are taken and never answered, as with a hung daemon) once the
// shell has seen its queue.
// Every print and drawer command must still answer within its deadline with
// the error (or empty list) it gives for a missing printer, and the page's
// other calls must go on being answered while one of them waits.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <string>

#include "tests/support/cups_daemon.h"
#include "tests/support/driven_shell.h"
#include "tests/support/fake_printer.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Runs the command from the page and, until it settles, keeps asking the
// shell a cheap question served on the same event loop; reports the
// command's outcome and time, and how the other calls fared meanwhile.
std::string call_while_pinging(const std::string& command, const json& args) {
  return "const started = performance.now();\n"
         "let outcome = null;\n"
         "const call = invoke(" +
         json(command).dump() + ", " + args.dump() +
         ")\n"
         "  .then(v => ({ ok: true, value: v }),\n"
         "        e => ({ ok: false, error: e instanceof Error ? String(e) : e }))\n"
         "  .then(r => { r.ms = performance.now() - started; outcome = r; });\n"
         "let pings = 0, slowestPing = 0;\n"
         "while (!outcome) {\n"
         "  const t = performance.now();\n"
         "  await invoke('plugin:window|is_fullscreen');\n"
         "  slowestPing = Math.max(slowestPing, performance.now() - t);\n"
         "  pings++;\n"
         "  await pause(100);\n"
         "}\n"
         "await call;\n"
         "return Object.assign(outcome, { pings, slowestPing });\n";
}

struct Case {
  std::string command;
  json args;
  json expected;  // {"value": ...} or {"error": [accepted texts]}
  std::chrono::milliseconds answers_within;
};

// The print job's own deadline is 15 s; the other commands' a few seconds.
// The bounds here are generous upper limits that show nothing hangs.
const json kPrinterUnavailable =
    json::array({"Timed out waiting for the printer",
                 "WebView2 print failed (hr=Ok(()), status=COREWEBVIEW2_PRINT_STATUS(1))"});

enum class Down { ended, frozen };

class PrintSystemDown : public testing::TestWithParam<Down> {
 protected:
  void SetUp() override {
    cups_ = std::make_unique<test_support::CupsDaemon>();
    cups_->add_queue("Receipt", printer_.device_uri());
    cups_->set_default("Receipt");
    shell_ = std::make_unique<test_support::DrivenShell>(
        test_support::Environment{{"CUPS_SERVER", cups_->server()},
                                  {"CUPS_SERVERROOT", (cups_->folder() / "client").string()}});
    // The shell sees the queue while the daemon runs.
    const json listed = shell_->step("return await invoke('list_printers');");
    ASSERT_EQ(listed, json::parse(R"({"ok":true,"value":[
        {"name":"Receipt","description":"","isDefault":true}]})"))
        << shell_->diagnostics();
    if (GetParam() == Down::ended)
      cups_->stop();
    else
      cups_->freeze();
  }

  test_support::FakePrinter printer_;
  std::unique_ptr<test_support::CupsDaemon> cups_;
  std::unique_ptr<test_support::DrivenShell> shell_;
};

TEST_P(PrintSystemDown, EveryCommandAnswersInTimeAndOtherCallsGoOn) {
  const std::vector<Case> cases = {
      {"print_invoice", {{"html", "<p>RECEIPT 1</p>"}}, {{"error", kPrinterUnavailable}}, 25s},
      {"print_label",
       {{"html", "<p>LABEL 1</p>"}, {"printer", "Receipt"}},
       {{"error", kPrinterUnavailable}},
       25s},
      {"kick_drawer",
       json::object(),
       {{"error", {"No printer selected for the cash drawer"}}},
       10s},
      {"kick_drawer",
       {{"printer", "Receipt"}},
       {{"error", {"Could not open printer 'Receipt'"}}},
       10s},
      {"list_printers", json::object(), {{"value", json::array()}}, 10s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " " + c.args.dump());
    const json outcome = shell_->step(call_while_pinging(c.command, c.args), nullptr, 60s);
    ASSERT_TRUE(outcome.is_object() && outcome.value("ok", false))
        << "the page got no answer: " << outcome << "\n"
        << shell_->diagnostics();
    const json& got = outcome["value"];
    std::cout << c.command << " " << c.args.dump() << " -> " << got.dump() << "\n";
    if (c.expected.contains("value")) {
      EXPECT_EQ(got.value("ok", false), true) << got;
      EXPECT_EQ(got["value"], c.expected["value"]) << got;
    } else {
      EXPECT_EQ(got.value("ok", true), false) << got;
      const json& accepted = c.expected["error"];
      EXPECT_NE(std::find(accepted.begin(), accepted.end(), got["error"]), accepted.end()) << got;
    }
    EXPECT_LT(got.value("ms", 1e9), double(c.answers_within.count())) << got;
    // Page calls made while the command waited were answered, and promptly.
    EXPECT_GE(got.value("pings", 0), 1) << got;
    EXPECT_LT(got.value("slowestPing", 1e9), 5000.0) << got;
  }
  EXPECT_TRUE(printer_.documents().empty());
}

INSTANTIATE_TEST_SUITE_P(Daemon, PrintSystemDown, testing::Values(Down::ended, Down::frozen),
                         [](const testing::TestParamInfo<Down>& info) {
                           return info.param == Down::ended ? "Ended" : "Frozen";
                         });

}  // namespace
