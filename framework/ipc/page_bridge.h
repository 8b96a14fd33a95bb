#pragma once
// Installs the page-call bridge in a webview: the core script and the relay
// for every document and frame, and the native handler that receives calls.
#include "framework/app.h"
#include "framework/gtk/webview_window.h"

namespace fw {

// A webview hook: run before the webview's first load.
void install_page_bridge(const AppHandle& app, GtkWebviewWindow& window);

}  // namespace fw
