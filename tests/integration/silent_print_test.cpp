// Silent printing with the real engine: WebKitGTK on a private Xvfb display
// prints through GTK's CUPS backend to a private CUPS daemon whose queue
// sends each job to a fake network printer, so the test reads the document
// that arrived (a PDF: page size with pdfinfo, text with pdftotext).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <regex>
#include <thread>

#include "framework/builder.h"
#include "framework/gtk/webview_window.h"
#include "framework/print/print_when_ready.h"
#include "framework/print/webkit_print_engine.h"
#include "framework/spooler/cups_spooler.h"
#include "src/commands/print/print_commands.h"
#include "src/commands/print/print_html.h"
#include "tests/support/cups_daemon.h"
#include "tests/support/fake_printer.h"
#include "tests/support/http_server.h"
#include "tests/support/tool_output.h"
#include "tests/support/virtual_display.h"
#include "tests/support/web_processes.h"

namespace velmorika {
namespace {

using namespace std::chrono_literals;
using test_support::CupsDaemon;
using test_support::FakePrinter;

struct PageSize {
  double width = 0, height = 0;  // points
};

class SilentPrintTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Hidden print views need no window manager.
    display_ = new test_support::VirtualDisplay({.window_manager = false, .session_bus = false});
    display_->use_in_this_process();
    cups_ = new CupsDaemon();
    cups_->use_in_this_process();
    printer_ = new FakePrinter();
    cups_->add_queue("Labels", printer_->device_uri());
    cups_->set_default("Labels");
    auto built = fw::Builder().build(fw::Context{});
    if (!built) throw std::runtime_error(built.error());
    app_ = new fw::AppHandle(*built);
    use_print_worker_host(
        *app_, make_gtk_print_worker_host(std::make_shared<fw::CupsSpooler>(cups_->server())));
  }
  static void TearDownTestSuite() {
    delete printer_;
    delete cups_;
    // The app and the display stay until the process ends: GTK cannot be
    // shut down and started again.
  }

  const fw::AppHandle& app() { return *app_; }

  // The next document the printer receives, saved as a PDF file.
  std::filesystem::path next_document(std::size_t already) {
    auto docs = printer_->wait_for_documents(already + 1);
    if (docs.size() <= already) {
      ADD_FAILURE() << "no document arrived";
      return {};
    }
    EXPECT_TRUE(docs[already].starts_with("%PDF")) << docs[already].substr(0, 40);
    auto path = cups_->folder() / ("document-" + std::to_string(already) + ".pdf");
    std::ofstream(path, std::ios::binary) << docs[already];
    return path;
  }

  static PageSize page_size(const std::filesystem::path& pdf) {
    const std::string info = test_support::tool_output("pdfinfo '" + pdf.string() + "'");
    std::smatch match;
    PageSize size;
    if (std::regex_search(info, match, std::regex(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts)")))
      size = {std::stod(match[1]), std::stod(match[2])};
    return size;
  }

  // The document's text with every run of white space made one blank.
  static std::string text(const std::filesystem::path& pdf) {
    const std::string raw = test_support::tool_output("pdftotext '" + pdf.string() + "' -");
    return std::regex_replace(raw, std::regex(R"(\s+)"), " ");
  }

  // The left edge of the first word on the page, in points.
  static double first_word_left(const std::filesystem::path& pdf) {
    const std::string boxes = test_support::tool_output("pdftotext -bbox '" + pdf.string() + "' -");
    std::smatch match;
    if (!std::regex_search(boxes, match, std::regex(R"(<word xMin="([0-9.]+)\")"))) return -1;
    return std::stod(match[1]);
  }

  std::size_t documents_so_far() { return printer_->documents().size(); }

  static inline test_support::VirtualDisplay* display_ = nullptr;
  static inline CupsDaemon* cups_ = nullptr;
  static inline FakePrinter* printer_ = nullptr;
  static inline fw::AppHandle* app_ = nullptr;
};

constexpr double kPointsPerInch = 72.0;

TEST_F(SilentPrintTest, ALabelReachesTheDefaultQueueOnItsPageSize) {
  const auto before = documents_so_far();
  const auto label = "print_worker_" + std::to_string(PRINT_WORKER_COUNTER.load());
  // The document's own print call must not get in the way.
  const auto result = print_label(
      app(),
      "<html><body><p>Label 4711 Sourdough</p><script>window.print();</script></body></html>",
      std::nullopt, std::nullopt, std::nullopt);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->to_wire(), R"({"ok":true,"printer":"Labels","error":null})");

  const auto pdf = next_document(before);
  const PageSize size = page_size(pdf);
  EXPECT_NEAR(size.width, 2.244 * kPointsPerInch, 1.0);
  EXPECT_NEAR(size.height, 1.26 * kPointsPerInch, 1.0);
  EXPECT_NE(text(pdf).find("Label 4711 Sourdough"), std::string::npos) << text(pdf);

  // The print worker goes away once GTK has handled the close.
  for (int i = 0; i < 200 && app()->get_window(label); ++i)
    g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(app()->get_window(label), nullptr);
  // Exactly one document: the page's window.print() printed nothing.
  EXPECT_EQ(documents_so_far(), before + 1);
}

TEST_F(SilentPrintTest, AnInvoiceGoesToTheNamedQueueWithItsMargin) {
  const std::string html = "<html><body style='margin:0'><p>INVOICE 2026-0042</p></body></html>";
  const auto before = documents_so_far();
  const auto without = print_invoice(app(), html, "Labels", std::nullopt, std::nullopt, 0.0);
  ASSERT_TRUE(without) << without.error();
  const auto with = print_invoice(app(), html, "Labels", std::nullopt, std::nullopt, 1.0);
  ASSERT_TRUE(with) << with.error();
  EXPECT_EQ(with->to_wire(), R"({"ok":true,"printer":"Labels","error":null})");

  const auto flush = next_document(before);
  const auto inset = next_document(before + 1);
  for (const auto& pdf : {flush, inset}) {
    const PageSize size = page_size(pdf);
    EXPECT_NEAR(size.width, 3.15 * kPointsPerInch, 1.0);
    EXPECT_NEAR(size.height, 11.0 * kPointsPerInch, 1.0);
    EXPECT_NE(text(pdf).find("INVOICE 2026-0042"), std::string::npos) << text(pdf);
  }
  // A one-inch margin moves the text one inch to the right.
  EXPECT_NEAR(first_word_left(inset) - first_word_left(flush), kPointsPerInch, 2.0);
}

TEST_F(SilentPrintTest, TextIsReadAsUtf8UnlessTheDocumentSaysOtherwise) {
  // The page's text reaches the print view as UTF-8 bytes; a receipt that
  // names no charset must print as written, one that names its own keeps it.
  const std::string written = "Café €2 — ½ kg";
  // The same bytes read as Windows-1252, which is what an HTML document
  // labelled ISO-8859-1 is read as.
  const std::string as_latin1 = "CafÃ© â‚¬2 â€” Â½ kg";
  enum class Command { Label, Invoice };
  struct Case {
    Command command;
    std::string head;
    std::string printed;
  };
  const Case cases[] = {
      {Command::Label, "", written},
      {Command::Invoice, "", written},
      {Command::Label, "<meta charset=\"utf-8\">", written},
      {Command::Invoice, "<meta charset=\"iso-8859-1\">", as_latin1},
      {Command::Label,
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">", as_latin1},
  };
  // A window opened the usual way, like the POS window, open while the
  // workers print: its pages keep the engine's own default.
  fw::WindowConfig usual;
  usual.visible = false;
  fw::GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  const auto pos_window =
      fw::GtkWebviewWindow::create(usual, webkit_web_context_get_default(), content.get());
  for (const Case& c : cases) {
    SCOPED_TRACE((c.command == Command::Label ? "print_label " : "print_invoice ") + c.head);
    const std::string html =
        "<html><head>" + c.head + "</head><body><p>" + written + "</p></body></html>";
    const auto before = documents_so_far();
    const auto result =
        c.command == Command::Label
            ? print_label(app(), html, "Labels", std::nullopt, std::nullopt)
            : print_invoice(app(), html, "Labels", std::nullopt, std::nullopt, std::nullopt);
    ASSERT_TRUE(result) << result.error();
    const auto printed = text(next_document(before));
    EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
  }
  EXPECT_STREQ(
      webkit_settings_get_default_charset(webkit_web_view_get_settings(pos_window->web_view())),
      "iso-8859-1");
}

TEST_F(SilentPrintTest, ADocumentStillLoadingPrintsOnceItHasLoaded) {
  // The script blocks the parser for longer than the job's settle pause and
  // its wait for the rest of the load together: printed before the parser
  // is through, the page would lack the script's text and the text after it.
  test_support::HttpServer slow_script([](const test_support::ServerRequest&) {
    std::this_thread::sleep_for(fw::kPrintLoadBound + 2s);
    return test_support::ServerResponse::text(
        "document.write('<p>WRITTEN BY THE LATE SCRIPT</p>');");
  });
  const auto before = documents_so_far();
  const auto result = print_label(app(),
                                  "<p>BEFORE</p><script src='" + slow_script.url("/late.js") +
                                      "'></script><p>AFTER THE SLOW SCRIPT</p>",
                                  "Labels", std::nullopt, std::nullopt);
  ASSERT_TRUE(result) << result.error();
  const auto printed = text(next_document(before));
  EXPECT_NE(printed.find("BEFORE"), std::string::npos) << printed;
  EXPECT_NE(printed.find("WRITTEN BY THE LATE SCRIPT"), std::string::npos) << printed;
  EXPECT_NE(printed.find("AFTER THE SLOW SCRIPT"), std::string::npos) << printed;
}

TEST_F(SilentPrintTest, AReceiptWhoseLogoNeverLoadsPrintsWhatHasLoaded) {
  // The logo's server takes the request and never answers.
  test_support::HttpServer stalled(
      [](const test_support::ServerRequest&) { return test_support::ServerResponse::hang(); });
  const auto before = documents_so_far();
  const auto started = std::chrono::steady_clock::now();
  const auto result = print_invoice(
      app(), "<img src='" + stalled.url("/logo.png") + "'><p>RECEIPT 7781 TOTAL 12.50</p>",
      "Labels", std::nullopt, std::nullopt, std::nullopt);
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->to_wire(), R"({"ok":true,"printer":"Labels","error":null})");
  // Settle pause and load bound are under 4 s; the job's deadline (15 s) is
  // far off.
  EXPECT_LT(took, 10s);
  EXPECT_GE(stalled.request_count(), 1u);
  const auto printed = text(next_document(before));
  EXPECT_NE(printed.find("RECEIPT 7781 TOTAL 12.50"), std::string::npos) << printed;
}

TEST_F(SilentPrintTest, AnUnknownPrinterFailsAndPrintsNothing) {
  const auto before = documents_so_far();
  const auto result =
      print_label(app(), "<p>lost</p>", "No Such Printer", std::nullopt, std::nullopt);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(),
            "WebView2 print failed (hr=Ok(()), status=COREWEBVIEW2_PRINT_STATUS(1))");
  EXPECT_TRUE(printer_->wait_for_documents(before + 1, std::chrono::seconds(2)).size() == before);
}

TEST_F(SilentPrintTest, GtksFilePrinterIsNoPrinter) {
  // GTK's file printer writes into the working folder; make that a private one.
  const auto work = cups_->folder() / "work";
  std::filesystem::create_directories(work);
  std::filesystem::current_path(work);
  const auto result = print_label(app(), "<p>to a file?</p>", "Print to File", {}, {});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(),
            "WebView2 print failed (hr=Ok(()), status=COREWEBVIEW2_PRINT_STATUS(1))");
  // Neither there nor in HOME (the daemon's private folder here).
  for (const auto& folder : {work, cups_->folder() / "home"})
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      EXPECT_NE(entry.path().extension(), ".pdf") << entry.path();
}

TEST_F(SilentPrintTest, APrinterNameHoldingANulIsRefusedBeforeAnythingElse) {
  // The print system reads a name only up to a NUL: "Labels\0nosuch" would
  // print on "Labels", "Print to File\0" would be GTK's file printer and
  // overwrite output.pdf in the working folder, where the shop keeps one.
  const auto work = cups_->folder() / "nul-work";
  std::filesystem::create_directories(work);
  std::filesystem::current_path(work);
  const auto kept = work / "output.pdf";
  std::ofstream(kept) << "the shop's own file";
  const auto before = documents_so_far();
  const auto labels = PRINT_WORKER_COUNTER.load();
  using namespace std::string_literals;
  for (const std::string& printer : {"Labels\0nosuch"s, "Print to File\0"s, "\0Labels"s}) {
    const auto label = print_label(app(), "<p>elsewhere?</p>", printer, {}, {});
    const auto invoice = print_invoice(app(), "<p>elsewhere?</p>", printer, {}, {}, {});
    // Before the document is even looked at.
    const auto empty = print_label(app(), "  ", printer, {}, {});
    for (const auto* result : {&label, &invoice, &empty}) {
      ASSERT_FALSE(*result) << printer.size();
      EXPECT_EQ(result->error(), kNulPrinterNameText);
    }
  }
  EXPECT_EQ(PRINT_WORKER_COUNTER.load(), labels);  // no print worker was opened
  EXPECT_EQ(printer_->wait_for_documents(before + 1, std::chrono::seconds(2)).size(), before);
  std::ifstream in(kept);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the shop's own file");
  for (const auto& entry : std::filesystem::directory_iterator(work)) EXPECT_EQ(entry.path(), kept);
}

TEST_F(SilentPrintTest, TheEngineTakesOnlyNamesThePrintSystemReadsWhole) {
  auto environment = fw::make_webkit_print_environment();
  auto environment6 = environment->query_environment6();
  ASSERT_TRUE(environment6 && *environment6);
  auto settings = (*environment6)->create_print_settings();
  ASSERT_TRUE(settings && *settings);
  auto settings2 = (*settings)->query_settings2();
  ASSERT_TRUE(settings2 && *settings2);
  EXPECT_FALSE((*settings2)->put_printer_name(std::string("Print to File\0", 14)));
  EXPECT_TRUE((*settings2)->put_printer_name("Labels"));
}

TEST_F(SilentPrintTest, TheEventLoopKeepsServingWhileAPrintWaits) {
  int ticks = 0;
  bool idle_ran = false;
  const guint timer = g_timeout_add(
      50,
      [](gpointer data) -> gboolean {
        ++*static_cast<int*>(data);
        return G_SOURCE_CONTINUE;
      },
      &ticks);
  g_idle_add(
      [](gpointer data) -> gboolean {
        *static_cast<bool*>(data) = true;
        return G_SOURCE_REMOVE;
      },
      &idle_ran);
  const auto result = print_label(app(), "<p>busy</p>", std::nullopt, std::nullopt, std::nullopt);
  g_source_remove(timer);
  ASSERT_TRUE(result) << result.error();
  EXPECT_TRUE(idle_ran);
  EXPECT_GE(ticks, 10);  // the settle pause alone is 600 ms
}

TEST_F(SilentPrintTest, ACallFromAWorkerThreadRunsOnTheEventLoop) {
  const auto before = documents_so_far();
  std::atomic<bool> done = false;
  fw::Result<PrintResult> result = fw::error("not run");
  std::thread worker([&] {
    result = print_label(app(), "<p>from a worker</p>", "Labels", std::nullopt, std::nullopt);
    done = true;
    g_main_context_wakeup(nullptr);
  });
  while (!done) g_main_context_iteration(nullptr, TRUE);
  worker.join();
  ASSERT_TRUE(result) << result.error();
  EXPECT_NE(text(next_document(before)).find("from a worker"), std::string::npos);
}

TEST_F(SilentPrintTest, AJobWhoseWebProcessEndsFailsAtOnce) {
  // The document's script never arrives, so the job waits for its load;
  // meanwhile the print worker's web process ends.
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  test_support::HttpServer never([&](const test_support::ServerRequest&) {
    std::unique_lock lock(mutex);
    released.wait_for(lock, std::chrono::seconds(60), [&] { return release; });
    return test_support::ServerResponse::text("");
  });
  // Killed as the kernel's out-of-memory killer would end it: this test's
  // only web view is the print worker's.
  struct Killer {
    test_support::HttpServer* server;
    bool done = false;
  } killer{&never};
  const guint timer = g_timeout_add(
      50,
      [](gpointer data) -> gboolean {
        auto* killer = static_cast<Killer*>(data);
        if (killer->server->request_count() == 0) return G_SOURCE_CONTINUE;
        for (pid_t web : test_support::web_processes_of(getpid())) kill(web, SIGKILL);
        killer->done = true;
        return G_SOURCE_REMOVE;
      },
      &killer);
  const auto started = std::chrono::steady_clock::now();
  const auto result =
      print_label(app(), "<p>lost</p><script src='" + never.url("/never.js") + "'></script>",
                  "Labels", std::nullopt, std::nullopt);
  const auto took = std::chrono::steady_clock::now() - started;
  if (!killer.done) g_source_remove(timer);
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  released.notify_all();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(),
            "WebView2 print failed (hr=Err(Error { code: HRESULT(0x80004005), message: \"the "
            "print worker's web process ended\" }), status=COREWEBVIEW2_PRINT_STATUS(2))");
  // Well before the job's own 15 s deadline.
  EXPECT_LT(took, std::chrono::seconds(10));
}

}  // namespace
}  // namespace velmorika
