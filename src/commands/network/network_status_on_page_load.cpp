/*
 * Builds the page-load handler from weak pointers and attaches it to the main window's events. On
 * each page_loaded event, the handler re-sends the last status recorded in AppConfig.
 */
#include "src/commands/network/network_status_on_page_load.h"

#include "src/commands/network/app_config.h"
#include "src/commands/network/emit_network_status.h"
#include "src/lib/push_line.h"

namespace velmorika {

fw::Window::EventHandler push_network_status_on_page_load(std::weak_ptr<fw::App> app,
                                                          std::weak_ptr<fw::Window> window) {
  // Weak: the window belongs to the app and keeps this handler.
  return [app = std::move(app), window = std::move(window)](const fw::WindowEvent& event) {
    if (event.kind != fw::WindowEventKind::page_loaded) return;
    auto shell = app.lock();
    auto target = window.lock();
    // If either is gone, as at shutdown, nothing is pushed.
    if (!shell || !target) return;
    const std::optional<NetworkStatus> status = shell->state<AppConfig>().last_network_status();
    // Nothing is recorded before the first probe or right after the health URL changes; in that
    // case the next probe's push reaches the page.
    if (status) push_to_window(*target, network_status_push_line(*status));
  };
}

void attach_network_status_on_page_load(const fw::AppHandle& app,
                                        const std::shared_ptr<fw::Window>& window) {
  window->on_event(push_network_status_on_page_load(app, window));
}

}  // namespace velmorika
