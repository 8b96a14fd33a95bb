/*
 * Supplies the app's print worker host: a GTK-backed implementation that forwards default-printer
 * lookups to a spooler, builds webview windows with an injected start script, and hands print
 * tasks to the framework's print-webview runner. The host lives in managed app state.
 * print_worker_host returns the host already registered there; on the first call with none
 * registered, it registers a GTK host over a loop-waiting wrapper of the CUPS spooler.
 * use_print_worker_host replaces that state, so it only matters when called before the first
 * lookup.
 */
#include "src/commands/print/print_worker_host.h"

#include "framework/builder.h"
#include "framework/print/webkit_print_engine.h"
#include "framework/spooler/cups_spooler.h"
#include "framework/spooler/loop_waiting_spooler.h"
#include "src/commands/print/default_printer_name.h"

namespace velmorika {
namespace {

class GtkPrintWorkerHost final : public PrintWorkerHost {
 public:
  explicit GtkPrintWorkerHost(std::shared_ptr<fw::Spooler> spooler)
      : spooler_(std::move(spooler)), pause_(fw::make_main_loop_pause()) {}

  std::optional<std::string> default_printer_name() override {
    return velmorika::default_printer_name(*spooler_);
  }

  fw::Result<std::shared_ptr<fw::Window>> create_print_worker(
      const fw::AppHandle& app, const fw::WindowConfig& config,
      const std::string& start_script) override {
    // Without the web platform state no webview can be created, so the call fails before building
    // any window.
    if (!app->states().try_get<fw::WebPlatform>()) return fw::error("the web engine is not set up");
    auto window = fw::create_webview_window(app, config, fw::WebviewHooks::none);
    // When script injection or navigation fails, the half-built window is closed, its close result
    // is ignored and the step's own error is returned, so the caller gets no window in that case.
    if (auto added = window->add_document_start_script(start_script, fw::ScriptFrames::top_frame);
        !added) {
      std::ignore = window->close();
      return std::unexpected(added.error());
    }
    if (auto loading = window->navigate(config.url); !loading) {
      std::ignore = window->close();
      return std::unexpected(loading.error());
    }
    return window;
  }

  fw::Status run_on_native_webview(const fw::AppHandle& app,
                                   const std::shared_ptr<fw::Window>& window,
                                   fw::PrintViewTask task) override {
    return fw::run_on_print_webview(app, window, std::move(task));
  }

  fw::LoopPause& pause() override { return *pause_; }

 private:
  std::shared_ptr<fw::Spooler> spooler_;
  std::shared_ptr<fw::LoopPause> pause_;
};

struct PrintWorkerHostState {
  std::shared_ptr<PrintWorkerHost> host;
};

}  // namespace

std::shared_ptr<PrintWorkerHost> make_gtk_print_worker_host(std::shared_ptr<fw::Spooler> spooler) {
  return std::make_shared<GtkPrintWorkerHost>(std::move(spooler));
}

PrintWorkerHost& print_worker_host(const fw::AppHandle& app) {
  if (auto* state = app->states().try_get<PrintWorkerHostState>()) return *state->host;
  app->manage(PrintWorkerHostState{make_gtk_print_worker_host(
      std::make_shared<fw::LoopWaitingSpooler>(std::make_shared<fw::CupsSpooler>()))});
  return *app->state<PrintWorkerHostState>().host;
}

void use_print_worker_host(const fw::AppHandle& app, std::shared_ptr<PrintWorkerHost> host) {
  app->manage(PrintWorkerHostState{std::move(host)});
}

}  // namespace velmorika
