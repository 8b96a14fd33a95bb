/*
 * Gates a status push on the probe's generation and, unless the push is forced, on the record. It
 * then asks the main thread for the main window and its state, and posts the push line to that
 * window.
 */
#include "src/commands/network/emit_network_status.h"

#include "src/lib/main_window.h"
#include "src/lib/push_line.h"

namespace velmorika {
namespace {

// A failed question does not stop the push; only a clear "no" does.
bool answered_no(const fw::Result<bool>& answer) { return answer.has_value() && !*answer; }
bool answered_yes(const fw::Result<bool>& answer) { return answer.has_value() && *answer; }

}  // namespace

// The status words hold no quote or backslash, so plain quoting gives a JavaScript string literal.
std::string network_status_push_line(NetworkStatus status) {
  return push_line("emitNetworkStatus", "\"" + std::string(network_status_text(status)) + "\"");
}

void emit_network_status(fw::App& app, AppConfig& config, NetworkStatus status, StatusPush push) {
  emit_network_status(app, config, status, push, config.health_url_generation());
}

void emit_network_status(fw::App& app, AppConfig& config, NetworkStatus status, StatusPush push,
                         std::uint64_t probed_generation) {
  if (push == StatusPush::kIfChanged) {
    if (!config.record_network_status_if_changed(status, probed_generation)) return;
  } else if (probed_generation != config.health_url_generation()) {
    return;
  }
  fw::Dispatcher& main_thread = app.main_thread();
  // Windows are only touched on the main thread, the lookup included.
  std::shared_ptr<fw::Window> window = main_thread.run_sync([&] { return main_window(app); });
  if (!window) return;
  if (answered_no(main_thread.run_sync([&] { return window->is_visible(); }))) return;
  if (answered_yes(main_thread.run_sync([&] { return window->is_minimized(); }))) return;
  // The posted task owns copies of the window pointer and the line, because this call returns
  // before the task runs.
  main_thread.post(
      [window, line = network_status_push_line(status)] { push_to_window(*window, line); });
}

}  // namespace velmorika
