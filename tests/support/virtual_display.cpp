/*
 * Starts a private X server, and optionally a session bus, a window manager and a tray host, each
 * as a ChildProcess logging into the object's folder. Xvfb and dbus-daemon report their display
 * number and bus address on a pipe handed to them as fd 3, read with a time limit; later children
 * get DISPLAY and the bus address through with_display(), so start order matters. Any failed start
 * throws with that part's log attached.
 */
#include "tests/support/virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "tests/support/eventually.h"
#include "tests/support/files.h"
#include "tests/support/x_screen_probe.h"

namespace test_support {
namespace {

using namespace std::chrono_literals;

// Bounds for each part to come up. Generous: with the whole suite running in
// parallel a start can take seconds; a part that is broken fails anyway.
constexpr int kStartTimeoutMs = 30000;
constexpr auto kReadyTimeout = 30s;
constexpr auto kToolTimeout = 10s;

// Both ends close on exec; the child gets the write end as fd 3 only.
struct Pipe {
  // -1 marks an end that is closed or was never opened.
  int read_end = -1, write_end = -1;
  Pipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    read_end = fds[0];
    write_end = fds[1];
  }
  ~Pipe() {
    close_write();
    if (read_end >= 0) close(read_end);
  }
  void close_write() {
    if (write_end >= 0) close(write_end);
    // Reset so the destructor does not close the descriptor a second time.
    write_end = -1;
  }
};

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& log) {
  // The part's log is appended to the message so a failing start shows its own output.
  throw std::runtime_error("virtual display: " + what + "\n" + read_file_if_present(log));
}

// Waits until `ready` holds while `process` is alive; fails with its log.
void await(const std::string& part, ChildProcess& process, const std::filesystem::path& log,
           const std::function<bool()>& ready) {
  bool exited = false;
  const bool up = eventually(
      [&] {
        // exited is set on every poll, so a child that dies stops the wait early and is reported
        // as exited rather than as a time-out.
        exited = !process.running();
        return exited || ready();
      },
      kReadyTimeout);
  if (exited) fail(part + " exited at start", log);
  if (!up) fail(part + " did not come up in time", log);
}

}  // namespace

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  // Splits on whitespace: "X=10\nY=20" gives {"X=10", "Y=20"}.
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

std::string read_line(int fd, int timeout_ms) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    // Polls in 50 ms slices so the deadline is rechecked even when nothing arrives; on time-out or
    // end of file the partial line read so far is returned, "" if none.
    if (poll(&p, 1, 50) <= 0) continue;
    char c;
    if (read(fd, &c, 1) != 1) break;
    if (c == '\n') return line;
    line += c;
  }
  return line;
}

VirtualDisplay::VirtualDisplay(DisplayOptions options) {
  const Environment base = current_environment();
  // The server and bus come first because the window manager and tray host take DISPLAY and the
  // bus address from them.
  start_server(base, options);
  if (options.session_bus) start_bus(base);
  if (options.window_manager) start_window_manager();
  if (options.tray_host) start_tray_host();
}

VirtualDisplay::~VirtualDisplay() {
  // Released in the reverse of start order, clients before the bus and the server.
  tray_host_.reset();
  window_manager_.reset();
  bus_.reset();
  xvfb_.reset();
}

// Xvfb picks a free display number itself (lock files settle races with
// every other server on the machine) and writes it once it listens.
// -noreset: a server without clients would otherwise reset, and a client
// connecting just then (the window manager, say) fails.
void VirtualDisplay::start_server(const Environment& base, const DisplayOptions& options) {
  const auto log = dir_.path() / "xvfb.log";
  Pipe displayfd;
  xvfb_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{
          "Xvfb", "-displayfd", "3", "-screen", "0",
          std::to_string(options.width) + "x" + std::to_string(options.height) + "x24", "-nolisten",
          "tcp", "-noreset"},
      base, "", log, displayfd.write_end);
  // The parent drops its write end so the read below ends if Xvfb exits without reporting a
  // number.
  displayfd.close_write();
  const std::string number = read_line(displayfd.read_end, kStartTimeoutMs);
  if (number.empty()) fail("Xvfb did not report a display", log);
  display_ = ":" + number;
}

void VirtualDisplay::start_bus(const Environment& base) {
  const auto log = dir_.path() / "bus.log";
  Pipe address;
  bus_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--print-address=3"}, base,
      "", log, address.write_end);
  address.close_write();
  bus_address_ = read_line(address.read_end, kStartTimeoutMs);
  if (bus_address_.empty()) fail("the session bus did not report its address", log);
}

void VirtualDisplay::start_window_manager() {
  const auto log = dir_.path() / "openbox.log";
  window_manager_ = std::make_unique<ChildProcess>(std::vector<std::string>{"openbox"},
                                                   with_display(current_environment()), "", log);
  await("openbox", *window_manager_, log, [&] { return window_manager_running(display_); });
}

void VirtualDisplay::start_tray_host() {
  const auto log = dir_.path() / "trayer.log";
  tray_host_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"trayer", "--edge", "bottom", "--align", "right", "--widthtype",
                               "request", "--height", "24", "--SetDockType", "true"},
      with_display(current_environment()), "", log);
  await("trayer", *tray_host_, log, [&] { return tray_host_running(display_); });
}

Environment VirtualDisplay::with_display(Environment env) const {
  env["DISPLAY"] = display_;
  if (!bus_address_.empty()) env["DBUS_SESSION_BUS_ADDRESS"] = bus_address_;
  return env;
}

void VirtualDisplay::use_in_this_process() const {
  setenv("DISPLAY", display_.c_str(), 1);
  if (!bus_address_.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", bus_address_.c_str(), 1);
  // NO_AT_BRIDGE is set whether or not a bus was started.
  setenv("NO_AT_BRIDGE", "1", 1);
}

std::optional<std::string> VirtualDisplay::run(const std::vector<std::string>& argv) const {
  // Each call writes to its own numbered file in the folder, counted by tool_runs_.
  const auto output = dir_.path() / ("tool-" + std::to_string(tool_runs_++) + ".out");
  std::optional<int> code;
  {
    // The inner scope ends the ChildProcess object before its output file is read.
    ChildProcess tool(argv, with_display(current_environment()), output);
    code = tool.wait_for_exit(kToolTimeout);
  }
  std::string text = read_file_if_present(output);
  std::error_code ignored;
  std::filesystem::remove(output, ignored);
  // A time-out leaves code empty, which also differs from 0, so it too yields nothing.
  if (code != 0) return std::nullopt;
  return text;
}

WindowGeometry VirtualDisplay::window_geometry(const std::string& window) const {
  WindowGeometry g;
  for (const auto& line :
       words(run({"xdotool", "getwindowgeometry", "--shell", window}).value_or(""))) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    // Each "KEY=value" word sets the matching field, so "WIDTH=800" sets width to 800; other words
    // are ignored, and a failed tool leaves the defaults.
    const int value = std::atoi(line.c_str() + eq + 1);
    if (key == "X") g.x = value;
    if (key == "Y") g.y = value;
    if (key == "WIDTH") g.width = value;
    if (key == "HEIGHT") g.height = value;
  }
  return g;
}

}  // namespace test_support
