#pragma once
// A window with its webview, as the shell sees it. The GTK implementation
// lives in gtk_window.*; tests use fakes. All calls are made on the main thread.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/result.h"

namespace fw {

enum class ScriptFrames { top_frame, all_frames };

enum class WindowEventKind {
  resized,
  moved,
  focused,
  close_requested,
  destroyed,
  page_loaded,             // a document of the window's webview has finished loading
  web_process_terminated,  // the webview's content process ended (crashed, killed, out of memory)
  other
};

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

// A monitor in physical pixels, as the window system reports it.
struct MonitorInfo {
  std::string name;
  Position position;
  Size size;
  double scale_factor = 1.0;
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
  // Shows the given document as if it had been loaded from `url`.
  virtual Status load_html(const std::string& html, const std::string& url) {
    (void)html;
    (void)url;
    return unsupported();
  }
  // Fire-and-forget script evaluation in the main world.
  virtual Status eval(const std::string& script) = 0;
  virtual std::string url() const = 0;
  // Runs `source` at the start of every later document of the webview (of
  // its top frame only, or of every frame), before the document's own scripts.
  virtual Status add_document_start_script(const std::string& source, ScriptFrames frames) {
    (void)source;
    (void)frames;
    return unsupported();
  }

  // Further questions the framework's page commands answer. A window that
  // cannot answer one says so; fakes need not implement them.
  virtual Result<std::string> title() const { return unsupported(); }
  virtual Result<Size> inner_size() const { return unsupported(); }
  virtual Result<Size> outer_size() const { return unsupported(); }
  virtual Result<Position> inner_position() const { return unsupported(); }
  virtual Result<Position> outer_position() const { return unsupported(); }
  virtual Result<double> scale_factor() const { return unsupported(); }
  virtual Result<bool> is_decorated() const { return unsupported(); }
  virtual Result<bool> is_resizable() const { return unsupported(); }
  virtual Result<bool> is_maximizable() const { return unsupported(); }
  virtual Result<bool> is_minimizable() const { return unsupported(); }
  virtual Result<bool> is_closable() const { return unsupported(); }
  virtual Result<bool> is_enabled() const { return unsupported(); }
  virtual Result<bool> is_always_on_top() const { return unsupported(); }
  // "light" or "dark".
  virtual Result<std::string> theme() const { return unsupported(); }
  virtual Result<Position> cursor_position() const { return unsupported(); }
  virtual Result<std::vector<MonitorInfo>> available_monitors() const { return unsupported(); }
  // Nothing when the window system names none.
  virtual Result<std::optional<MonitorInfo>> current_monitor() const { return unsupported(); }
  virtual Result<std::optional<MonitorInfo>> primary_monitor() const { return unsupported(); }
  virtual Result<std::optional<MonitorInfo>> monitor_from_point(double x, double y) const {
    (void)x;
    (void)y;
    return unsupported();
  }

  using EventHandler = std::function<void(const WindowEvent&)>;
  virtual void on_event(EventHandler handler) = 0;

 protected:
  static std::unexpected<std::string> unsupported() {
    return error("not supported by this window");
  }
};

}  // namespace fw
