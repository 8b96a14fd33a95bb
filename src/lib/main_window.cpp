/*
 * Gives back the main window only when it hosts no webview but its own, the same test the window
 * commands apply to the calling window.
 */
#include "src/lib/main_window.h"

#include "config/app_configuration.h"

namespace velmorika {

bool hosts_only_its_own_webview(const fw::Window& window) {
  const auto label = window.label();
  // Any webview whose label differs from the window's fails the test; a window with no webviews
  // passes.
  for (const auto& webview : window.webview_labels())
    if (webview != label) return false;
  return true;
}

std::shared_ptr<fw::Window> main_window(fw::App& app) {
  auto window = app.get_window(main_label);
  if (!window || !hosts_only_its_own_webview(*window)) return nullptr;
  return window;
}

}  // namespace velmorika
