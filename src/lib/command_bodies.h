#pragma once
// What each page command does once the table has read its context and
// arguments. The table calls these; tests replace them.
#include <functional>
#include <optional>
#include <string>

#include "framework/app.h"

namespace velmorika {

using fw::Json;
using Reply = fw::Result<Json>;

struct CommandBodies {
  // Synchronous commands, on the main thread.
  std::function<Reply(std::optional<std::string> printer)> kick_drawer;
  std::function<Reply()> list_printers;
  std::function<Reply(const fw::AppHandle&, std::string html, std::optional<std::string> printer,
                      std::optional<double> width, std::optional<double> height)>
      print_label;
  std::function<Reply(const fw::AppHandle&, std::string html, std::optional<std::string> printer,
                      std::optional<double> width, std::optional<double> height,
                      std::optional<double> margin)>
      print_invoice;
  std::function<Reply(fw::Window&)> minimize_window, toggle_maximize_window, close_window,
      start_drag_window, is_maximized_window, is_fullscreen_window, toggle_fullscreen_window;
  std::function<Reply(fw::Window&, bool fullscreen)> set_fullscreen_window;
  std::function<Reply(const fw::AppHandle&)> get_runtime_origin, reset_runtime_origin;
  std::function<Reply(const fw::AppHandle&, std::string origin)> set_runtime_origin;

  // Asynchronous commands: each runs to completion on a worker thread, may
  // wait there, and replies through the responder (at most once; not at all
  // when the process ends first).
  using AsyncBody = std::function<void(const fw::AppHandle&, const fw::Responder&)>;
  AsyncBody download_update, get_update_state, check_for_updates, get_network_status,
      start_background_check, apply_update_and_restart;
};

// The shell's bodies.
const CommandBodies& shell_command_bodies();

}  // namespace velmorika
