#pragma once
// The page's own window controls: synchronous commands acting on the window
// that hosts the calling page. All run on the main thread.

#include "framework/json.h"
#include "framework/result.h"
#include "framework/window.h"

namespace velmorika {

using WindowCommandReply = fw::Result<fw::Json>;

// Refuses a window that hosts a webview of another label. The command table
// calls it before reading arguments, so a refused call reads none.
fw::Status check_calling_window(const fw::Window& window);

WindowCommandReply minimize_window(fw::Window& window);
WindowCommandReply toggle_maximize_window(fw::Window& window);
WindowCommandReply close_window(fw::Window& window);
WindowCommandReply start_drag_window(fw::Window& window);
WindowCommandReply is_maximized_window(fw::Window& window);
WindowCommandReply is_fullscreen_window(fw::Window& window);
// Replies the new state and pushes it to the page.
WindowCommandReply toggle_fullscreen_window(fw::Window& window);
// `fullscreen` is the already read "fullscreen" argument.
WindowCommandReply set_fullscreen_window(fw::Window& window, bool fullscreen);

}  // namespace velmorika
