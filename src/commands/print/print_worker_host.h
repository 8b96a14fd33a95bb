#pragma once
// What print_html needs around its algorithm: the default printer, the
// hidden print worker window, running the job on that window's native
// webview, and pauses that keep the event loop going. The GTK host is the
// real one; unit tests bring fakes.
#include <memory>
#include <optional>
#include <string>

#include "framework/app.h"
#include "framework/config.h"
#include "framework/print/loop_pause.h"
#include "framework/print/print_engine.h"
#include "framework/spooler/spooler.h"
#include "framework/window.h"

namespace velmorika {

class PrintWorkerHost {
 public:
  virtual ~PrintWorkerHost() = default;

  virtual std::optional<std::string> default_printer_name() = 0;

  // Builds the window from the configuration (its url is the start URL)
  // with the script injected into the main frame of every document before
  // the document's own scripts.
  virtual fw::Result<std::shared_ptr<fw::Window>> create_print_worker(
      const fw::AppHandle& app, const fw::WindowConfig& config,
      const std::string& start_script) = 0;

  // Runs the task on the window's native webview: in place when called on
  // the event-loop thread.
  virtual fw::Status run_on_native_webview(const fw::AppHandle& app,
                                           const std::shared_ptr<fw::Window>& window,
                                           fw::PrintViewTask task) = 0;

  virtual fw::LoopPause& pause() = 0;
};

// The real host: WebKitGTK windows and print engine, the default printer
// from the spooler.
std::shared_ptr<PrintWorkerHost> make_gtk_print_worker_host(std::shared_ptr<fw::Spooler> spooler);

// The app's host: the one given to use_print_worker_host, else (on first
// use) the GTK host over the system's CUPS.
PrintWorkerHost& print_worker_host(const fw::AppHandle& app);
// Must be called before the first print to take effect.
void use_print_worker_host(const fw::AppHandle& app, std::shared_ptr<PrintWorkerHost> host);

}  // namespace velmorika
