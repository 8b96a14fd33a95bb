#include "framework/print/webkit_print_engine.h"

#include <gtk/gtk.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/gobject_ptr.h"
#include "framework/gtk/webview_window.h"
#include "framework/panic.h"
#include "framework/print/gtk_printer_lookup.h"
#include "framework/print/print_when_ready.h"

namespace fw {
namespace {

PrintCall refuse(std::string why) { return std::unexpected(PrintCallError{kPrintInvalidArg, why}); }

// What the job asked for, applied when the print starts. Defaults are the
// engine's: a US Letter page with the page setup's own margins.
class WebKitPrintSettings final : public PrintSettings, public PrintSettings2 {
 public:
  PrintCall put_should_print_backgrounds(bool value) override {
    backgrounds = value;
    return {};
  }
  PrintCall put_should_print_header_and_footer(bool value) override {
    // This engine never prints a header or footer.
    if (value) return std::unexpected(PrintCallError{kPrintNotImplemented, ""});
    return {};
  }
  PrintCall put_orientation(PrintOrientation value) override {
    if (value != PrintOrientation::portrait && value != PrintOrientation::landscape)
      return refuse("unknown orientation");
    orientation = value;
    return {};
  }
  PrintCall put_page_width(double inches) override { return put_length(width, inches); }
  PrintCall put_page_height(double inches) override { return put_length(height, inches); }
  PrintCall put_margin_top(double inches) override { return put_margin(top, inches); }
  PrintCall put_margin_bottom(double inches) override { return put_margin(bottom, inches); }
  PrintCall put_margin_left(double inches) override { return put_margin(left, inches); }
  PrintCall put_margin_right(double inches) override { return put_margin(right, inches); }
  PrintQuery<PrintSettings2*> query_settings2() override { return this; }

  PrintCall put_printer_name(const std::string& name) override {
    // GTK takes the name as C text, so it would stop at a NUL and name
    // another printer than this one.
    if (name.find('\0') != std::string::npos) return refuse("printer name contains a NUL");
    printer = name;
    return {};
  }
  PrintCall put_color_mode(PrintColorMode mode) override {
    color = mode;
    return {};
  }
  PrintCall put_media_size(PrintMediaSize size) override {
    media = size;
    return {};
  }

  bool backgrounds = true;
  PrintOrientation orientation = PrintOrientation::portrait;
  PrintColorMode color = PrintColorMode::default_mode;
  PrintMediaSize media = PrintMediaSize::default_size;
  double width = 8.5;
  double height = 11.0;
  std::optional<double> top, bottom, left, right;
  std::optional<std::string> printer;

 private:
  static PrintCall put_length(double& field, double inches) {
    if (!std::isfinite(inches) || inches <= 0) return refuse("page size must be positive");
    field = inches;
    return {};
  }
  static PrintCall put_margin(std::optional<double>& field, double inches) {
    if (!std::isfinite(inches) || inches < 0) return refuse("margin must not be negative");
    field = inches;
    return {};
  }
};

// The printer name exactly as GTK receives it (its default printer when
// there is none).
const char* gtk_printer_name(const std::optional<std::string>& name) {
  return name ? name->c_str() : nullptr;
}

GObjectPtr<GtkPrintSettings> make_gtk_settings(const WebKitPrintSettings& s) {
  GObjectPtr<GtkPrintSettings> settings(gtk_print_settings_new());
  if (const char* name = gtk_printer_name(s.printer))
    gtk_print_settings_set_printer(settings.get(), name);
  gtk_print_settings_set_orientation(settings.get(), s.orientation == PrintOrientation::landscape
                                                         ? GTK_PAGE_ORIENTATION_LANDSCAPE
                                                         : GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_print_settings_set_use_color(settings.get(), s.color != PrintColorMode::grayscale);
  return settings;
}

GObjectPtr<GtkPageSetup> make_page_setup(const WebKitPrintSettings& s, GtkPrintSettings* settings) {
  GObjectPtr<GtkPageSetup> setup(gtk_page_setup_new());
  gtk_page_setup_set_orientation(setup.get(), s.orientation == PrintOrientation::landscape
                                                  ? GTK_PAGE_ORIENTATION_LANDSCAPE
                                                  : GTK_PAGE_ORIENTATION_PORTRAIT);
  if (s.media == PrintMediaSize::custom) {
    GPtr<GtkPaperSize, gtk_paper_size_free> paper(
        gtk_paper_size_new_custom("custom", "custom", s.width, s.height, GTK_UNIT_INCH));
    gtk_page_setup_set_paper_size(setup.get(), paper.get());
    gtk_print_settings_set_paper_size(settings, paper.get());
  }
  if (s.top) gtk_page_setup_set_top_margin(setup.get(), *s.top, GTK_UNIT_INCH);
  if (s.bottom) gtk_page_setup_set_bottom_margin(setup.get(), *s.bottom, GTK_UNIT_INCH);
  if (s.left) gtk_page_setup_set_left_margin(setup.get(), *s.left, GTK_UNIT_INCH);
  if (s.right) gtk_page_setup_set_right_margin(setup.get(), *s.right, GTK_UNIT_INCH);
  return setup;
}

// The completion callback of one print, run once whichever way the print
// ends first (the operation's signals or the web process ending).
struct CompletionOnce {
  PrintCompletedCallback on_completed;
  bool reported = false;

  void report(std::int32_t code, PrintStatus status, const std::string& info) {
    if (reported) return;
    reported = true;
    on_completed(code, static_cast<std::int32_t>(status), info);
  }
};

// Follows one print operation to its end. "failed" comes before
// "finished"; the callback runs once, with the failure when there was one.
struct PrintWatch {
  GObjectPtr<WebKitPrintOperation> operation;
  std::shared_ptr<CompletionOnce> completion;

  void report(std::int32_t code, PrintStatus status, const std::string& info) {
    completion->report(code, status, info);
  }

  static void on_failed(WebKitPrintOperation*, GError* error, gpointer data) {
    auto* watch = static_cast<PrintWatch*>(data);
    fatal_on_panic([&] {
      if (error && error->domain == WEBKIT_PRINT_ERROR &&
          error->code == WEBKIT_PRINT_ERROR_PRINTER_NOT_FOUND) {
        watch->report(kPrintOk, PrintStatus::printer_unavailable, "");
      } else {
        watch->report(kPrintFail, PrintStatus::other_error,
                      error && error->message ? error->message : "");
      }
    });
  }

  static void on_finished(WebKitPrintOperation* operation, gpointer data) {
    auto* watch = static_cast<PrintWatch*>(data);
    fatal_on_panic([&] { watch->report(kPrintOk, PrintStatus::succeeded, ""); });
    g_signal_handlers_disconnect_by_data(operation, data);
    delete watch;  // the signal emission keeps the operation alive until it returns
  }
};

// What a view's prints know of its web process. A print in flight never
// hears from a process that has ended (the operation neither fails nor
// finishes), and the engine crashes when asked to print a view whose
// process it has just lost; it tells of the loss a moment later, from its
// own queue.
struct ViewProcess {
  bool ended = false;
  std::vector<std::shared_ptr<CompletionOnce>> in_flight;

  static void report_ended(CompletionOnce& completion) {
    completion.report(kPrintFail, PrintStatus::other_error, std::string(kWebProcessEndedText));
  }

  static void on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
    auto& self = **static_cast<std::shared_ptr<ViewProcess>*>(data);
    fatal_on_panic([&] {
      self.ended = true;
      for (auto& completion : std::exchange(self.in_flight, {})) report_ended(*completion);
    });
  }
};

// Starts a print once the engine's queue has run: a loss of the process
// that the engine already knows is told by then, and the print is dropped.
struct DeferredPrint {
  PrintWatch* watch;
  std::optional<std::string> printer;
  std::shared_ptr<ViewProcess> process;

  static gboolean run(gpointer data) {
    auto* self = static_cast<DeferredPrint*>(data);
    fatal_on_panic([&] {
      PrintWatch* watch = std::exchange(self->watch, nullptr);
      if (self->process->ended) {
        delete watch;  // its completion was reported with the loss
        return;
      }
      if (find_gtk_printer(gtk_printer_name(self->printer)) != GtkPrinterFound::print_queue) {
        watch->report(kPrintOk, PrintStatus::printer_unavailable, "");
        delete watch;
        return;
      }
      webkit_print_operation_print(watch->operation.get());
    });
    return G_SOURCE_REMOVE;
  }
  static void drop(gpointer data) {
    auto* self = static_cast<DeferredPrint*>(data);
    delete self->watch;  // not run: the print never started
    delete self;
  }
};

// Prints of this view end at once with an error when its web process ends,
// and so does a print asked for after the end.
class WebKitCoreWebView final : public CoreWebView, public PrintingWebView {
 public:
  explicit WebKitCoreWebView(GObjectPtr<WebKitWebView> view) : view_(std::move(view)) {
    terminated_handler_ = g_signal_connect_data(
        view_.get(), "web-process-terminated", G_CALLBACK(ViewProcess::on_terminated),
        new std::shared_ptr<ViewProcess>(process_),
        [](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<ViewProcess>*>(data); },
        GConnectFlags(0));
  }
  ~WebKitCoreWebView() override { g_signal_handler_disconnect(view_.get(), terminated_handler_); }
  WebKitCoreWebView(const WebKitCoreWebView&) = delete;
  WebKitCoreWebView& operator=(const WebKitCoreWebView&) = delete;

  PrintQuery<PrintingWebView*> query_printing() override { return this; }

  PrintCall print(PrintSettings& settings, PrintCompletedCallback on_completed) override {
    auto* ours = dynamic_cast<WebKitPrintSettings*>(&settings);
    if (!ours) return refuse("print settings of another engine");
    if (!on_completed) return std::unexpected(PrintCallError{kPrintPointer, ""});
    auto completion = std::make_shared<CompletionOnce>(std::move(on_completed));
    if (process_->ended) {
      ViewProcess::report_ended(*completion);
      return {};
    }
    auto gtk_settings = make_gtk_settings(*ours);
    auto setup = make_page_setup(*ours, gtk_settings.get());
    webkit_settings_set_print_backgrounds(webkit_web_view_get_settings(view_.get()),
                                          ours->backgrounds);

    process_->in_flight.push_back(completion);
    auto* watch =
        new PrintWatch{GObjectPtr<WebKitPrintOperation>(webkit_print_operation_new(view_.get())),
                       std::move(completion)};
    WebKitPrintOperation* operation = watch->operation.get();
    webkit_print_operation_set_print_settings(operation, gtk_settings.get());
    webkit_print_operation_set_page_setup(operation, setup.get());
    g_signal_connect(operation, "failed", G_CALLBACK(PrintWatch::on_failed), watch);
    g_signal_connect(operation, "finished", G_CALLBACK(PrintWatch::on_finished), watch);
    // Never shows a dialog. The job's deadline covers the wait for the
    // document as well. A printer GTK does not list (in time) is
    // unavailable, as is its file printer; looked up just before the print
    // starts, so the engine's own lookup finds it at once. Started below the
    // engine's own queue in priority (DeferredPrint).
    when_ready_to_print(
        view_.get(), kPrintLoadBound,
        [watch, printer = ours->printer, process = process_] {
          g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, &DeferredPrint::run,
                          new DeferredPrint{watch, printer, process}, &DeferredPrint::drop);
        },
        [watch] { delete watch; });
    return {};
  }

 private:
  GObjectPtr<WebKitWebView> view_;
  std::shared_ptr<ViewProcess> process_ = std::make_shared<ViewProcess>();
  gulong terminated_handler_ = 0;
};

class WebKitPrintController final : public PrintController {
 public:
  explicit WebKitPrintController(WebKitWebView* view)
      : view_(GObjectPtr<WebKitWebView>::ref(view)) {}
  std::shared_ptr<CoreWebView> core_webview() override {
    if (!view_) return nullptr;
    return std::make_shared<WebKitCoreWebView>(view_);
  }

 private:
  GObjectPtr<WebKitWebView> view_;
};

class WebKitPrintEnvironment final : public PrintEnvironment, public PrintEnvironment6 {
 public:
  PrintQuery<PrintEnvironment6*> query_environment6() override { return this; }
  PrintQuery<std::shared_ptr<PrintSettings>> create_print_settings() override {
    return std::make_shared<WebKitPrintSettings>();
  }
};

}  // namespace

std::shared_ptr<PrintController> make_webkit_print_controller(WebKitWebView* web_view) {
  return std::make_shared<WebKitPrintController>(web_view);
}

std::shared_ptr<PrintEnvironment> make_webkit_print_environment() {
  return std::make_shared<WebKitPrintEnvironment>();
}

Status run_on_print_webview(const AppHandle& app, const std::shared_ptr<Window>& window,
                            PrintViewTask task) {
  auto gtk = std::dynamic_pointer_cast<GtkWebviewWindow>(window);
  if (!gtk) return error("the window has no native webview");
  if (gtk->destroyed() || !gtk->web_view()) return error("window not found");
  auto run = [gtk, task = std::move(task)] {
    if (gtk->destroyed()) return;
    auto controller = make_webkit_print_controller(gtk->web_view());
    auto environment = make_webkit_print_environment();
    task(*controller, *environment);
  };
  if (app->main_thread().is_main_thread())
    run();
  else
    app->main_thread().post(std::move(run));
  return {};
}

}  // namespace fw
