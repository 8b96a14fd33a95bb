#include "framework/print/webkit_print_engine.h"

#include <gtk/gtk.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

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

// Follows one print operation to its end. "failed" comes before
// "finished"; the callback runs once, with the failure when there was one.
struct PrintWatch {
  GObjectPtr<WebKitPrintOperation> operation;
  PrintCompletedCallback on_completed;
  bool reported = false;

  void report(std::int32_t code, PrintStatus status, const std::string& info) {
    if (reported) return;
    reported = true;
    on_completed(code, static_cast<std::int32_t>(status), info);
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

class WebKitCoreWebView final : public CoreWebView, public PrintingWebView {
 public:
  explicit WebKitCoreWebView(GObjectPtr<WebKitWebView> view) : view_(std::move(view)) {}

  PrintQuery<PrintingWebView*> query_printing() override { return this; }

  PrintCall print(PrintSettings& settings, PrintCompletedCallback on_completed) override {
    auto* ours = dynamic_cast<WebKitPrintSettings*>(&settings);
    if (!ours) return refuse("print settings of another engine");
    if (!on_completed) return std::unexpected(PrintCallError{kPrintPointer, ""});
    auto gtk_settings = make_gtk_settings(*ours);
    auto setup = make_page_setup(*ours, gtk_settings.get());
    webkit_settings_set_print_backgrounds(webkit_web_view_get_settings(view_.get()),
                                          ours->backgrounds);

    auto* watch =
        new PrintWatch{GObjectPtr<WebKitPrintOperation>(webkit_print_operation_new(view_.get())),
                       std::move(on_completed)};
    WebKitPrintOperation* operation = watch->operation.get();
    webkit_print_operation_set_print_settings(operation, gtk_settings.get());
    webkit_print_operation_set_page_setup(operation, setup.get());
    g_signal_connect(operation, "failed", G_CALLBACK(PrintWatch::on_failed), watch);
    g_signal_connect(operation, "finished", G_CALLBACK(PrintWatch::on_finished), watch);
    // Never shows a dialog. The job's deadline covers the wait for the
    // document as well. A printer GTK does not list (in time) is
    // unavailable, as is its file printer; looked up just before the print
    // starts, so the engine's own lookup finds it at once.
    when_ready_to_print(
        view_.get(), kPrintLoadBound,
        [watch, printer = ours->printer] {
          if (find_gtk_printer(gtk_printer_name(printer)) != GtkPrinterFound::print_queue) {
            watch->report(kPrintOk, PrintStatus::printer_unavailable, "");
            delete watch;
            return;
          }
          webkit_print_operation_print(watch->operation.get());
        },
        [watch] { delete watch; });
    return {};
  }

 private:
  GObjectPtr<WebKitWebView> view_;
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
