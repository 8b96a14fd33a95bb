#pragma once
// A private X display for tests and benchmarks: Xvfb on a display number it
// picks itself, by default with openbox as window manager and a private D-Bus
// session bus, optionally the tray host trayer. The constructor returns only
// once each part is really up (the window manager and the tray host have
// taken the screen), and throws std::runtime_error with the part's log when
// one does not come up. Every process is ended, by pid, with the object, and
// dies with the test process if that ends first.
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace test_support {

struct DisplayOptions {
  bool tray_host = false;
  // The screen; larger than the shell's window when a test must tell a
  // fullscreen window from a plain one.
  int width = 1280;
  int height = 800;
  // A bare server (no window manager, no bus) is enough for a hidden
  // window, such as a print view.
  bool window_manager = true;
  bool session_bus = true;
};

// Where a window is on the screen, in pixels.
struct WindowGeometry {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const WindowGeometry&) const = default;
};

class VirtualDisplay {
 public:
  explicit VirtualDisplay(DisplayOptions options = {});
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // ":<n>"
  const std::string& display() const { return display_; }
  // Empty without a session bus.
  const std::string& bus_address() const { return bus_address_; }
  // DISPLAY and DBUS_SESSION_BUS_ADDRESS added to `env`.
  Environment with_display(Environment env) const;
  // Points GTK in this process at the display and its bus (and keeps the
  // accessibility bus out): call before the first GTK call.
  void use_in_this_process() const;
  // Runs an X tool (xdotool, xprop, ...) on this display; its standard
  // output, or nothing when it fails or takes longer than 10 s.
  std::optional<std::string> run(const std::vector<std::string>& argv) const;
  // The geometry xdotool reports for the window (an X id); zeros when it
  // knows no such window.
  WindowGeometry window_geometry(const std::string& window) const;

 private:
  void start_server(const Environment& base, const DisplayOptions& options);
  void start_bus(const Environment& base);
  void start_window_manager();
  void start_tray_host();

  TempDir dir_;  // logs, and the output of X tools
  std::string display_;
  std::string bus_address_;
  std::unique_ptr<ChildProcess> xvfb_, window_manager_, tray_host_, bus_;
  mutable std::atomic<int> tool_runs_{0};
};

// The blank-separated words of a tool's output.
std::vector<std::string> words(const std::string& text);

// Reads one line from the descriptor, waiting at most `timeout_ms`.
std::string read_line(int fd, int timeout_ms);

}  // namespace test_support
