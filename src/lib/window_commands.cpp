#include "src/lib/window_commands.h"

#include "src/lib/fullscreen_watcher.h"
#include "src/lib/main_window.h"

namespace velmorika {
namespace {

WindowCommandReply null_or_error(const fw::Status& status) {
  if (!status) return fw::error(status.error());
  return nullptr;
}

WindowCommandReply bool_or_error(const fw::Result<bool>& answer) {
  if (!answer) return fw::error(answer.error());
  return *answer;
}

}  // namespace

fw::Status check_calling_window(const fw::Window& window) {
  if (!hosts_only_its_own_webview(window))
    return fw::error("current webview is not a WebviewWindow");
  return {};
}

WindowCommandReply minimize_window(fw::Window& window) {
  TRY(check_calling_window(window));
  return null_or_error(window.minimize());
}

WindowCommandReply toggle_maximize_window(fw::Window& window) {
  TRY(check_calling_window(window));
  // A failed question counts as not maximised: the toggle then maximises.
  if (window.is_maximized().value_or(false)) return null_or_error(window.unmaximize());
  return null_or_error(window.maximize());
}

WindowCommandReply close_window(fw::Window& window) {
  TRY(check_calling_window(window));
  return null_or_error(window.close());
}

WindowCommandReply start_drag_window(fw::Window& window) {
  TRY(check_calling_window(window));
  return null_or_error(window.start_dragging());
}

WindowCommandReply is_maximized_window(fw::Window& window) {
  TRY(check_calling_window(window));
  return bool_or_error(window.is_maximized());
}

WindowCommandReply is_fullscreen_window(fw::Window& window) {
  TRY(check_calling_window(window));
  return bool_or_error(window.is_fullscreen());
}

WindowCommandReply toggle_fullscreen_window(fw::Window& window) {
  TRY(check_calling_window(window));
  // A failed question counts as not fullscreen: the toggle then enters it.
  const bool fullscreen = !window.is_fullscreen().value_or(false);
  TRY(window.set_fullscreen(fullscreen));
  // The state asked for, not a second reading: the window manager may not
  // have answered yet.
  emit_fullscreen_state(window, fullscreen);
  return fullscreen;
}

WindowCommandReply set_fullscreen_window(fw::Window& window, bool fullscreen) {
  TRY(check_calling_window(window));
  TRY(window.set_fullscreen(fullscreen));
  emit_fullscreen_state(window, fullscreen);
  return nullptr;
}

}  // namespace velmorika
