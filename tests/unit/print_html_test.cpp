// print_html and the invoice and label commands over a fake print worker
// host and the fake engine: document checks, printer and margin rules, the
// worker window's label and settings, and every failure text of the pipeline.
#include "src/commands/print/print_html.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "framework/dispatcher.h"
#include "src/commands/print/print_commands.h"
#include "tests/support/fake_print_engine.h"
#include "tests/support/window_double.h"

namespace velmorika {
namespace {

using Calls = std::vector<std::string>;

// Stands in for the print worker host. It records each worker window config and init script, and
// can fail creation or the run. When run_in_place is set, it runs the print task at once on the
// fake engine's controller and environment. Created workers are WindowDoubles added to the app, so
// tests can check that each is closed.
class FakeHost final : public PrintWorkerHost {
 public:
  FakeHost() {
    // By default every job completes with kPrintOk and status 0, which counts as success. Tests
    // replace on_print to make a job fail.
    engine.on_print = [](const fw::PrintCompletedCallback& done) { done(fw::kPrintOk, 0, ""); };
  }

  std::optional<std::string> default_name;
  std::optional<std::string> create_error;
  std::optional<std::string> run_error;
  // When false, the run call succeeds but the task is dropped, as if it were queued and never ran.
  bool run_in_place = true;
  test_support::FakePrintEngine engine;
  test_support::FakeLoopPause loop_pause;

  std::vector<fw::WindowConfig> configs;
  std::vector<std::string> scripts;
  std::vector<std::shared_ptr<test_support::WindowDouble>> windows;

  std::optional<std::string> default_printer_name() override { return default_name; }
  fw::Result<std::shared_ptr<fw::Window>> create_print_worker(const fw::AppHandle& app,
                                                              const fw::WindowConfig& config,
                                                              const std::string& script) override {
    // The config and script are recorded before any failure, so a failed creation still shows what
    // was requested.
    configs.push_back(config);
    scripts.push_back(script);
    if (create_error) return fw::error(*create_error);
    windows.push_back(std::make_shared<test_support::WindowDouble>(config.label));
    app->add_window(windows.back());
    return windows.back();
  }
  fw::Status run_on_native_webview(const fw::AppHandle&, const std::shared_ptr<fw::Window>&,
                                   fw::PrintViewTask task) override {
    if (run_error) return fw::error(*run_error);
    if (run_in_place) task(engine.controller(), engine.environment());
    return {};
  }
  fw::LoopPause& pause() override { return loop_pause; }
};

struct PrintHtmlTest : testing::Test {
  fw::AppHandle app = std::make_shared<fw::App>(fw::Context{}, fw::make_inline_dispatcher());
  std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
  // Registering the host with the app lets print_invoice and print_label, which take only the app,
  // find this fake.
  void SetUp() override { use_print_worker_host(app, host); }

  fw::Result<PrintResult> print(const std::string& html,
                                std::optional<std::string> printer = std::nullopt,
                                std::optional<double> margin = std::nullopt) {
    // Every call uses the fixed page size arguments 3.15 and 11.0, so only the document, printer
    // and margin vary.
    return print_html(app, *host, html, std::move(printer), 3.15, 11.0, margin);
  }
  std::vector<std::string> margin_calls() const {
    std::vector<std::string> calls;
    // Keeps only the margin setters from the engine's call log, in their call order.
    for (const auto& call : host->engine.calls)
      if (call.starts_with("put_margin")) calls.push_back(call);
    return calls;
  }
};

// Empty text and text made only of whitespace, including non-ASCII spaces, fail with the
// empty-document text. This happens before a worker number is taken, a config is recorded, an
// engine call is made or a window is added.
TEST_F(PrintHtmlTest, ABlankDocumentFailsBeforeAnythingElse) {
  for (const std::string html : {"", "   ", " \t\r\n ", "\u00A0\u2028\u3000"}) {
    const auto before = PRINT_WORKER_COUNTER.load();
    const auto result = print(html, "Labels", 0.2);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Nothing to print — the document is empty");
    EXPECT_EQ(PRINT_WORKER_COUNTER.load(), before);
  }
  EXPECT_TRUE(host->configs.empty());
  EXPECT_TRUE(host->engine.calls.empty());
  EXPECT_TRUE(app->windows().empty());
}

TEST_F(PrintHtmlTest, TheWorkerIsAHiddenUndecoratedWindowOnTheWholeDocument) {
  const auto first = PRINT_WORKER_COUNTER.load();
  const std::string html = "\n  <p>Total: 12,50 €</p>";  // leading white space is kept
  ASSERT_TRUE(print(html));
  ASSERT_TRUE(print("<p>again</p>"));

  ASSERT_EQ(host->configs.size(), 2u);
  const auto& config = host->configs[0];
  EXPECT_EQ(config.label, "print_worker_" + std::to_string(first));
  EXPECT_EQ(host->configs[1].label, "print_worker_" + std::to_string(first + 1));
  EXPECT_EQ(config.url, "data:text/html;base64,CiAgPHA+VG90YWw6IDEyLDUwIOKCrDwvcD4=");
  // Padded Base64 turns each started group of 3 bytes into 4 characters, and 22 is the length of
  // "data:text/html;base64,". For example, a 4-byte document gives 22 + 4 * ((4 + 2) / 3) = 30.
  EXPECT_EQ(config.url.size(), 22 + 4 * ((html.size() + 2) / 3));
  EXPECT_FALSE(config.visible);
  EXPECT_FALSE(config.decorations);
  EXPECT_EQ(config.width, fw::WindowConfig{}.width);  // everything else the default
  EXPECT_EQ(host->scripts[0], "window.print = function () {};");
  // Closed after the job.
  EXPECT_TRUE(host->windows[0]->closed());
  EXPECT_TRUE(host->windows[1]->closed());
}

// One input byte gives two "=" signs, two bytes give one, and three give none. The last case
// yields "+" and "/", so the standard alphabet is used, not the URL-safe one.
TEST_F(PrintHtmlTest, DataUrlIsStandardPaddedBase64) {
  EXPECT_EQ(html_data_url("a"), "data:text/html;base64,YQ==");
  EXPECT_EQ(html_data_url("ab"), "data:text/html;base64,YWI=");
  EXPECT_EQ(html_data_url("abc"), "data:text/html;base64,YWJj");
  EXPECT_EQ(html_data_url("\xfb\xff"), "data:text/html;base64,+/8=");
}

// A printer argument that is absent, empty or only whitespace falls back to the host's default
// name. Any other argument is used exactly as written. With no usable argument and no default, the
// result has no printer and put_printer_name is never called.
TEST_F(PrintHtmlTest, PrinterArgumentOrTheDefault) {
  struct Case {
    std::optional<std::string> argument;
    std::optional<std::string> default_name;
    std::optional<std::string> used;  // none: no printer name on the job
  };
  const Case cases[] = {
      {"Labels", "Office", "Labels"},
      {"  Labels ", "Office", "  Labels "},  // surrounding spaces are kept
      {std::nullopt, "Office", "Office"},
      {"", "Office", "Office"},
      {" \t ", "Office", "Office"},
      {std::nullopt, std::nullopt, std::nullopt},
      {"   ", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument.value_or("<none>"));
    // Cleared for each case, so called() and find see only this job's calls.
    host->engine.calls.clear();
    host->default_name = c.default_name;
    const auto result = print("<p>x</p>", c.argument);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->printer, c.used);
    const bool named = host->engine.called("put_printer_name");
    EXPECT_EQ(named, c.used.has_value());
    if (named) {
      EXPECT_NE(std::ranges::find(host->engine.calls, "put_printer_name(" + *c.used + ")"),
                host->engine.calls.end());
    }
  }
}

// Absent, negative, infinite and NaN margins leave all four sides unset. 0.0 and -0.0 both set
// every side to 0, in top, bottom, left, right order, since -0.0 is not less than zero.
TEST_F(PrintHtmlTest, OnlyAFiniteNonNegativeMarginIsSet) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const std::optional<double> dropped :
       {std::optional<double>(), std::optional(-1.0), std::optional(-inf), std::optional(inf),
        std::optional(nan)}) {
    host->engine.calls.clear();
    ASSERT_TRUE(print("<p>x</p>", "P", dropped));
    EXPECT_TRUE(margin_calls().empty());
  }
  for (const double zero : {0.0, -0.0}) {
    host->engine.calls.clear();
    ASSERT_TRUE(print("<p>x</p>", "P", zero));
    EXPECT_EQ(margin_calls(), (Calls{"put_margin_top(0)", "put_margin_bottom(0)",
                                     "put_margin_left(0)", "put_margin_right(0)"}));
  }
}

// print_invoice defaults to 3.15 by 11 and print_label to 2.244 by 1.26. A given width or height
// replaces only that side. The engine records these numbers in shortest form, so 11.0 appears as
// "11". Only the invoice call given 0.5 sets margins.
TEST_F(PrintHtmlTest, CommandsFillInTheirPageSizes) {
  struct Case {
    std::function<fw::Result<PrintResult>()> command;
    std::string width, height;
    bool margins;
  };
  const Case cases[] = {
      {[&] { return print_invoice(app, "<p>i</p>", "P", {}, {}, {}); }, "3.15", "11", false},
      {[&] { return print_invoice(app, "<p>i</p>", "P", 4.0, {}, 0.5); }, "4", "11", true},
      {[&] { return print_label(app, "<p>l</p>", "P", {}, {}); }, "2.244", "1.26", false},
      {[&] { return print_label(app, "<p>l</p>", "P", {}, 2.0); }, "2.244", "2", false},
  };
  for (const auto& c : cases) {
    host->engine.calls.clear();
    ASSERT_TRUE(c.command());
    const auto& calls = host->engine.calls;
    EXPECT_NE(std::ranges::find(calls, "put_page_width(" + c.width + ")"), calls.end());
    EXPECT_NE(std::ranges::find(calls, "put_page_height(" + c.height + ")"), calls.end());
    EXPECT_EQ(margin_calls().size(), c.margins ? 4u : 0u);
  }
}

// Each stage fails with its own prefix. A creation failure reads "could not create", a run failure
// "could not prepare", and a task that never ran "did not run". A finished job with a nonzero
// status fails with its result and status. Every failure after the worker exists still closes its
// window.
TEST_F(PrintHtmlTest, PipelineFailuresAndJobFailuresReachTheCaller) {
  {
    host->create_error = "no display";
    const auto result = print("<p>x</p>");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "could not create print worker: no display");
    host->create_error.reset();
  }
  {
    host->run_error = "window not found";
    const auto result = print("<p>x</p>");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "could not prepare print worker: window not found");
    EXPECT_TRUE(host->windows.back()->closed());
    host->run_error.reset();
  }
  {
    host->run_in_place = false;  // the request was queued, not run
    const auto result = print("<p>x</p>");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "print worker did not run");
    EXPECT_TRUE(host->windows.back()->closed());
    host->run_in_place = true;
  }
  {
    // The result code is kPrintOk, but status 1 alone makes the job fail.
    host->engine.on_print = [](const fw::PrintCompletedCallback& done) {
      done(fw::kPrintOk, 1, "");
    };
    const auto result = print("<p>x</p>", "Gone");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(),
              "WebView2 print failed (hr=Ok(()), status=COREWEBVIEW2_PRINT_STATUS(1))");
    EXPECT_TRUE(host->windows.back()->closed());
  }
}

// reply_print_result resolves with the compact record, with printer null when none was named. On
// an error it rejects with the text unchanged. Each responder gets one reply.
TEST(ReplyPrintResult, ResolvesWithTheCompactRecordOrRejectsWithTheText) {
  std::vector<fw::Result<nlohmann::ordered_json>> replies;
  fw::Responder responder([&](fw::Result<nlohmann::ordered_json> r) { replies.push_back(r); });
  reply_print_result(responder, print_succeeded(std::nullopt));
  fw::Responder failing([&](fw::Result<nlohmann::ordered_json> r) { replies.push_back(r); });
  reply_print_result(failing, fw::error("Timed out waiting for the printer"));
  ASSERT_EQ(replies.size(), 2u);
  ASSERT_TRUE(replies[0]);
  EXPECT_EQ(replies[0]->dump(), R"({"ok":true,"printer":null,"error":null})");
  ASSERT_FALSE(replies[1]);
  EXPECT_EQ(replies[1].error(), "Timed out waiting for the printer");
}

}  // namespace
}  // namespace velmorika
