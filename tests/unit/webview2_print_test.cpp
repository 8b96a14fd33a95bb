// The silent print job over the fake engine: the order of the settings, the
// failure text of every step, the completion report and the wait's timing
// on a virtual clock.
#include "src/commands/print/webview2_print.h"

#include <gtest/gtest.h>

#include "src/commands/print/print_completion.h"
#include "tests/support/fake_print_engine.h"

namespace velmorika {
namespace {

using namespace std::chrono_literals;
using Calls = std::vector<std::string>;

constexpr std::int32_t kOk = fw::kPrintOk;
constexpr std::int32_t kFail = fw::kPrintFail;

// Bundles a fake engine, a fake loop pause and the outcome slot the job writes into. The slot is
// shared so the test can still reach it after the job has ended.
struct JobRun {
  test_support::FakePrintEngine engine;
  test_support::FakeLoopPause pause;
  std::shared_ptr<PrintOutcomeSlot> slot = std::make_shared<PrintOutcomeSlot>();

  JobRun() {
    // By default the engine reports success at once.
    engine.on_print = [](const fw::PrintCompletedCallback& done) { done(kOk, 0, ""); };
  }
  // Builds a PrintJob from the arguments and runs webview2_print to completion on the fake pause.
  // It then takes the outcome the job left in the slot.
  PrintOutcome run(std::optional<std::string> printer = "Labels",
                   std::optional<double> margin = std::nullopt, double width = 2.244,
                   double height = 1.26) {
    PrintJob job{
        .margin = margin, .printer = printer, .outcome = slot, .width = width, .height = height};
    webview2_print(std::move(job), engine.controller(), engine.environment(), pause);
    auto outcome = slot->take();
    // A job that leaves nothing is flagged as a test failure, and an error stands in so the
    // caller's checks still run.
    if (!outcome) ADD_FAILURE() << "the job left no outcome";
    return outcome.value_or(fw::error("no outcome"));
  }
};

TEST(Webview2Print, SetsTheSettingsInOrderAndPrintsOnce) {
  JobRun job;
  const auto outcome = job.run("Labels", 0.25);
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ(outcome->to_wire(), R"({"ok":true,"printer":"Labels","error":null})");
  // Backgrounds and header/footer are set on the first settings object before Settings2 is
  // queried. Printer, orientation, colour, media size and page size follow. The single margin
  // value 0.25 is written to all four sides.
  EXPECT_EQ(
      job.engine.calls,
      (Calls{"core_webview", "query_environment6", "create_print_settings",
             "put_should_print_backgrounds(true)", "put_should_print_header_and_footer(false)",
             "query_settings2", "put_printer_name(Labels)", "put_orientation(0)",
             "put_color_mode(1)", "put_media_size(1)", "put_page_width(2.244)",
             "put_page_height(1.26)", "put_margin_top(0.25)", "put_margin_bottom(0.25)",
             "put_margin_left(0.25)", "put_margin_right(0.25)", "query_printing", "print"}));
  // The settle pause, then the report was taken at the first look.
  EXPECT_EQ(job.pause.pauses, std::vector<std::chrono::milliseconds>{600ms});
}

// With no printer and no margin, the job prints with the engine's own choices, and the report's
// printer field is JSON null.
TEST(Webview2Print, NoPrinterAndNoMarginCallNeitherSetter) {
  JobRun job;
  const auto outcome = job.run(std::nullopt, std::nullopt);
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ(outcome->to_wire(), R"({"ok":true,"printer":null,"error":null})");
  EXPECT_FALSE(job.engine.called("put_printer_name"));
  for (const char* setter :
       {"put_margin_top", "put_margin_bottom", "put_margin_left", "put_margin_right"})
    EXPECT_FALSE(job.engine.called(setter)) << setter;
  EXPECT_TRUE(job.engine.called("print"));
}

// Each case makes one named step fail and checks the error text the job reports. Queries and Print
// carry a step prefix, while setters report only the message and code. An empty message falls back
// to the system text of a known code. An unknown code with no message gives only its hex form, as
// in 0x80041234.
TEST(Webview2Print, EveryFailingStepEndsTheJobWithItsText) {
  const fw::PrintCallError described{kFail, "Printer settings locked"};
  const fw::PrintCallError bare{std::int32_t(0x80041234), ""};
  struct Case {
    std::string failing;
    fw::PrintCallError error;
    std::string text;
  };
  const Case cases[] = {
      {"query_environment6", described, "Environment6: Printer settings locked (0x80004005)"},
      {"create_print_settings", {kFail, ""}, "CreatePrintSettings: Unspecified error (0x80004005)"},
      {"put_should_print_backgrounds", bare, "0x80041234"},
      {"put_should_print_header_and_footer", described, "Printer settings locked (0x80004005)"},
      {"query_settings2",
       {fw::kPrintNoInterface, ""},
       "PrintSettings2: No such interface supported (0x80004002)"},
      {"put_printer_name", described, "Printer settings locked (0x80004005)"},
      {"put_orientation", described, "Printer settings locked (0x80004005)"},
      {"put_color_mode", described, "Printer settings locked (0x80004005)"},
      {"put_media_size", described, "Printer settings locked (0x80004005)"},
      {"put_page_width", {fw::kPrintInvalidArg, ""}, "The parameter is incorrect. (0x80070057)"},
      {"put_page_height", {fw::kPrintInvalidArg, ""}, "The parameter is incorrect. (0x80070057)"},
      {"put_margin_top", described, "Printer settings locked (0x80004005)"},
      {"put_margin_right", described, "Printer settings locked (0x80004005)"},
      {"query_printing",
       {fw::kPrintNoInterface, ""},
       "CoreWebView2 2.0.17+ (Print): No such interface supported (0x80004002)"},
      {"print", described, "Print: Printer settings locked (0x80004005)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    JobRun job;
    job.engine.failing[c.failing] = c.error;
    const auto outcome = job.run("Labels", 0.1);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), c.text);
    EXPECT_EQ(job.engine.call_names().back(), c.failing);  // nothing after the failing step
    // The settle pause is taken even when the very first step fails, and no poll pause follows a
    // failure.
    EXPECT_EQ(job.pause.pauses, std::vector<std::chrono::milliseconds>{600ms});
  }
}

// Here the query call itself succeeds but hands back no interface. That case gets the same prefix
// and no-interface text as a failing query, and nothing is printed.
TEST(Webview2Print, AQueryAnsweredWithoutAnInterfaceFailsWithItsPrefix) {
  const std::pair<std::string, std::string> cases[] = {
      {"query_environment6", "Environment6: "},
      {"create_print_settings", "CreatePrintSettings: "},
      {"query_settings2", "PrintSettings2: "},
      {"query_printing", "CoreWebView2 2.0.17+ (Print): "},
  };
  for (const auto& [query, prefix] : cases) {
    JobRun job;
    job.engine.empty_results = {query};
    const auto outcome = job.run();
    ASSERT_FALSE(outcome) << query;
    EXPECT_EQ(outcome.error(), prefix + "No such interface supported (0x80004002)");
    EXPECT_FALSE(job.engine.called("print"));
  }
}

// Any non-zero status fails even with an OK code. A failing code's message is quoted with its
// quotes, backslashes and newlines escaped, as in the third case. A failing code with an empty
// message falls back to "Unspecified error".
TEST(Webview2Print, TheEnginesReportBecomesTheOutcome) {
  struct Case {
    std::int32_t code;
    std::int32_t status;
    std::string info;
    std::string text;
  };
  const Case cases[] = {
      {kOk, 1, "", "WebView2 print failed (hr=Ok(()), status=COREWEBVIEW2_PRINT_STATUS(1))"},
      {kOk, 2, "", "WebView2 print failed (hr=Ok(()), status=COREWEBVIEW2_PRINT_STATUS(2))"},
      {kFail, 0, "Jam in \"tray\\1\"\n",
       "WebView2 print failed (hr=Err(Error { code: HRESULT(0x80004005), message: "
       "\"Jam in \\\"tray\\\\1\\\"\\n\" }), status=COREWEBVIEW2_PRINT_STATUS(0))"},
      {kFail, 2, "",
       "WebView2 print failed (hr=Err(Error { code: HRESULT(0x80004005), message: "
       "\"Unspecified error\" }), status=COREWEBVIEW2_PRINT_STATUS(2))"},
  };
  for (const auto& c : cases) {
    JobRun job;
    job.engine.on_print = [&](const fw::PrintCompletedCallback& done) {
      done(c.code, c.status, c.info);
    };
    const auto outcome = job.run();
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), c.text);
  }
}

// The first report is a success. The two later ones, one of them a failure, must not change the
// outcome.
TEST(Webview2Print, OnlyTheFirstReportCounts) {
  JobRun job;
  job.engine.on_print = [](const fw::PrintCompletedCallback& done) {
    done(kOk, 0, "");
    done(kOk, 1, "");
    done(kFail, 2, "late");
  };
  EXPECT_TRUE(job.run());
}

TEST(Webview2Print, AReportDuringTheWaitIsSeenAtTheNextLook) {
  JobRun job;
  job.engine.on_print = nullptr;  // the engine reports later
  // The pause hook gets the total time paused so far, counted from the start of the settle pause.
  job.pause.on_pause = [&](std::chrono::milliseconds elapsed) {
    // 900 ms is the 600 ms settle plus three 100 ms polls, so the fourth pause ends the wait.
    if (elapsed == 900ms) job.engine.completion(kOk, 0, "");
  };
  // The report arrives during the third poll pause, which ends 900 ms in.
  const auto outcome = job.run();
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ(job.pause.pauses, (std::vector<std::chrono::milliseconds>{600ms, 100ms, 100ms, 100ms}));
}

TEST(Webview2Print, NoReportWithinFifteenSecondsTimesOutAndALateOneIsDropped) {
  JobRun job;
  job.engine.on_print = nullptr;
  // The hook does nothing, so no report ever arrives.
  job.pause.on_pause = [&](std::chrono::milliseconds) {};
  const auto outcome = job.run();
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(), "Timed out waiting for the printer");
  // Looks at 0, 100, ..., 15000 ms after the print (not yet past the
  // deadline), then once more at 15100 ms.
  EXPECT_EQ(job.pause.pauses.size(), 1u + 151u);
  // 600 ms settle plus 151 × 100 ms of polling gives 15700 ms in total.
  EXPECT_EQ(job.pause.elapsed(), 600ms + 15100ms);
  // The engine reporting afterwards writes into a cell nobody reads.
  job.engine.completion(kOk, 0, "");
  // The slot stays empty, so the late report did not refill it after the timeout.
  EXPECT_FALSE(job.slot->take());
}

TEST(Webview2Print, AControllerWithoutAWebviewIsFatal) {
  // EXPECT_EXIT runs the block in a child process. The job must exit with code 101 and print the
  // message on stderr.
  EXPECT_EXIT(
      {
        JobRun job;
        job.engine.no_core_webview = true;
        std::ignore = job.run();
      },
      testing::ExitedWithCode(101), "failed to get CoreWebView2 from the print worker");
}

// The handler writes into the shared completion. A positive code such as 1 counts as success, and
// reading the completion resets it to pending.
TEST(PrintCompletedHandler, NegativeCodesAreErrorsAndOtherCodesSuccess) {
  auto completion = std::make_shared<PrintCompletion>();
  auto handler = make_print_completed_handler(completion);
  handler(1, 0, "a positive code is no error");
  EXPECT_TRUE(std::holds_alternative<PrintFinished>(completion->take()));
  EXPECT_TRUE(std::holds_alternative<PrintPending>(completion->take()));  // taking empties it
}

}  // namespace
}  // namespace velmorika
