/*
 * Builds one-line bridge calls and evaluates them in a window, either directly or by posting the
 * work to the main thread.
 */
#include "src/lib/push_line.h"

#include "src/lib/main_window.h"

namespace velmorika {

std::string push_line(std::string_view member, std::string_view argument_js) {
  std::string line = "window.__DESKTOP_NATIVE__?.";
  line += member;
  line += "?.(";
  line += argument_js;
  line += ");";
  return line;
}

void push_to_window(fw::Window& window, const std::string& line) { (void)window.eval(line); }

void push_to_main_window(fw::App& app, std::string line) {
  // The posted task owns a shared app handle, and the main window is looked up only when the task
  // runs.
  auto self = app.shared_from_this();
  app.main_thread().post([self, line = std::move(line)] {
    if (auto window = main_window(*self)) push_to_window(*window, line);
  });
}

}  // namespace velmorika
