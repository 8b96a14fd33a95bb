#pragma once
// Tells each new document of the main window the last recorded network
// status. The monitor pushes only changes, and its first push usually lands
// in the splash page (no bridge) before the POS page exists; without this a
// freshly loaded page would know no status until it changed.
#include <memory>

#include "framework/app.h"

namespace velmorika {

// On every finished load of the window's webview: when a status has been
// recorded, pushes it once with the network push line, without recording
// anything. A document that just loaded knows nothing yet, so the push does
// not depend on the window being visible or restored.
fw::Window::EventHandler push_network_status_on_page_load(std::weak_ptr<fw::App> app,
                                                          std::weak_ptr<fw::Window> window);

// Attaches that handler to `window` (the main window); on the main thread.
void attach_network_status_on_page_load(const fw::AppHandle& app,
                                        const std::shared_ptr<fw::Window>& window);

}  // namespace velmorika
