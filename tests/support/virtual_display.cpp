#include "tests/support/virtual_display.h"

#include <poll.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "tests/support/temp_dir.h"

namespace test_support {
namespace {

struct Pipe {
  int read_end = -1, write_end = -1;
  Pipe() {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    read_end = fds[0];
    write_end = fds[1];
  }
  ~Pipe() {
    close_write();
    if (read_end >= 0) close(read_end);
  }
  void close_write() {
    if (write_end >= 0) close(write_end);
    write_end = -1;
  }
};

// Whether a window manager owns the screen yet (openbox sets this property).
bool window_manager_ready(const Environment& env) {
  ChildProcess probe({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, env);
  auto code = probe.wait_for_exit(std::chrono::seconds(5));
  return code && *code == 0;
}

}  // namespace

std::string read_line(int fd, int timeout_ms) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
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
  {
    Pipe displayfd;
    xvfb_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{
            "Xvfb", "-displayfd", "3", "-screen", "0",
            std::to_string(options.width) + "x" + std::to_string(options.height) + "x24",
            "-nolisten", "tcp", "-noreset"},
        base, "", "", displayfd.write_end);
    displayfd.close_write();
    const std::string number = read_line(displayfd.read_end, 15000);
    if (number.empty()) throw std::runtime_error("Xvfb did not report a display");
    display_ = ":" + number;
  }
  {
    Pipe address;
    bus_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--print-address=3"}, base,
        "", "", address.write_end);
    address.close_write();
    bus_address_ = read_line(address.read_end, 10000);
  }
  Environment env = with_display(base);
  window_manager_ = std::make_unique<ChildProcess>(std::vector<std::string>{"openbox"}, env);
  for (int i = 0; i < 100 && !window_manager_ready(env); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (options.tray_host) {
    tray_host_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"trayer", "--edge", "bottom", "--widthtype", "request", "--height",
                                 "24"},
        env);
  }
}

VirtualDisplay::~VirtualDisplay() {
  tray_host_.reset();
  window_manager_.reset();
  bus_.reset();
  xvfb_.reset();
}

Environment VirtualDisplay::with_display(Environment env) const {
  env["DISPLAY"] = display_;
  if (!bus_address_.empty()) env["DBUS_SESSION_BUS_ADDRESS"] = bus_address_;
  return env;
}

std::optional<std::string> VirtualDisplay::run(const std::vector<std::string>& argv) const {
  TempDir dir;
  const auto output = dir.path() / "stdout";
  ChildProcess tool(argv, with_display(current_environment()), output);
  const std::optional<int> code = tool.wait_for_exit(std::chrono::seconds(10));
  if (code != 0) return std::nullopt;
  std::ifstream in(output);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace test_support
