#pragma once
// The native bridge script: marks the page as running in the shell, defines
// window.__DESKTOP_NATIVE__ (native pushes in, window controls out) and binds
// F11. Registered once, in the main webview only.
#include <string_view>

#include "framework/window.h"

namespace velmorika {

// The script's exact text, compiled in.
std::string_view native_bridge_script();

// Registers the script for every document the window's webview creates from
// now on, in the page's own world, before the document's scripts. Returns
// false when the window is no webview the bridge can be installed in.
bool install_native_bridge(fw::Window& window);

}  // namespace velmorika
