#pragma once
// The one lookup of the main window: the window labelled "main", accepted only
// when every webview it hosts bears its own label.
#include <memory>

#include "framework/app.h"

namespace velmorika {

std::shared_ptr<fw::Window> main_window(fw::App& app);

// The calling window of a page call, refused the same way.
bool hosts_only_its_own_webview(const fw::Window& window);

}  // namespace velmorika
