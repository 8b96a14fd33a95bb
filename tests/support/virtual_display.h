#pragma once
// A private X display for end-to-end tests: Xvfb on a free display number,
// openbox as window manager, optionally the tray host trayer, and a private
// D-Bus session bus. Everything stops with the object.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace test_support {

struct DisplayOptions {
  bool tray_host = false;
  // The screen; larger than the shell's window when a test must tell a
  // fullscreen window from a plain one.
  int width = 1280;
  int height = 800;
};

class VirtualDisplay {
 public:
  explicit VirtualDisplay(DisplayOptions options = {});
  ~VirtualDisplay();

  // ":<n>"
  const std::string& display() const { return display_; }
  const std::string& bus_address() const { return bus_address_; }
  // DISPLAY and DBUS_SESSION_BUS_ADDRESS added to `env`.
  Environment with_display(Environment env) const;
  // Runs an X tool (xdotool, xprop, ...) on this display; its standard
  // output, or nothing when it fails or takes longer than 10 s.
  std::optional<std::string> run(const std::vector<std::string>& argv) const;

 private:
  std::string display_;
  std::string bus_address_;
  std::unique_ptr<ChildProcess> xvfb_, window_manager_, tray_host_, bus_;
};

// Reads one line from the descriptor, waiting at most `timeout_ms`.
std::string read_line(int fd, int timeout_ms);

}  // namespace test_support
