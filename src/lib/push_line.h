#pragma once
// Native pushes into the page: one line of script calling a member of the
// bridge object with optional calls, evaluated without waiting. A missing
// window or a failed evaluation loses the push silently.
#include <memory>
#include <string>
#include <string_view>

#include "framework/app.h"

namespace velmorika {

// "window.__DESKTOP_NATIVE__?.<member>?.(<argument>);"
std::string push_line(std::string_view member, std::string_view argument_js);

// Evaluates the line in the window's webview; on the main thread.
void push_to_window(fw::Window& window, const std::string& line);

// Evaluates the line in the main window, from any thread (posted to the main
// thread; the caller does not wait).
void push_to_main_window(fw::App& app, std::string line);

}  // namespace velmorika
