#pragma once
// A window with its webview, as the shell sees it. The GTK implementation
// lives in gtk_window.*; tests use fakes. All calls are made on the main thread.
#include <functional>
#include <string>
#include <vector>

#include "framework/result.h"

namespace fw {

enum class WindowEventKind { resized, moved, focused, close_requested, destroyed, other };

struct WindowEvent {
  WindowEventKind kind = WindowEventKind::other;
  bool focused = false;  // for `focused`: gained (true) or lost (false)
  int width = 0;         // for `resized`: the new inner size
  int height = 0;
};

struct Size {
  int width = 0;
  int height = 0;
};
struct Position {
  int x = 0;
  int y = 0;
};

class Window {
 public:
  virtual ~Window() = default;

  virtual std::string label() const = 0;
  // The labels of the webviews this window hosts (ours host exactly one,
  // labelled like the window).
  virtual std::vector<std::string> webview_labels() const = 0;

  // State questions, answered from what the window system reports.
  virtual Result<bool> is_fullscreen() const = 0;
  virtual Result<bool> is_maximized() const = 0;
  virtual Result<bool> is_minimized() const = 0;
  virtual Result<bool> is_visible() const = 0;
  virtual Result<bool> is_focused() const = 0;

  // Requests.
  virtual Status minimize() = 0;
  virtual Status unminimize() = 0;
  virtual Status maximize() = 0;
  virtual Status unmaximize() = 0;
  virtual Status set_fullscreen(bool fullscreen) = 0;
  virtual Status show() = 0;
  virtual Status hide() = 0;
  virtual Status set_focus() = 0;
  virtual Status close() = 0;
  virtual Status start_dragging() = 0;

  // The window's webview.
  virtual Status navigate(const std::string& url) = 0;
  // Fire-and-forget script evaluation in the main world.
  virtual Status eval(const std::string& script) = 0;
  virtual std::string url() const = 0;

  using EventHandler = std::function<void(const WindowEvent&)>;
  virtual void on_event(EventHandler handler) = 0;
};

}  // namespace fw
