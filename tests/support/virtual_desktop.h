#pragma once
// A private X display for tests: Xvfb with a window manager (openbox) and,
// when asked, a tray host (trayer). Every process it starts is ended by pid
// when it goes. Also small helpers to run X tools against it.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

using Env = std::map<std::string, std::string>;

// Starts argv[0] (looked up in PATH) with the current environment plus
// `env`; stdout/stderr go to `log_file` when given. Returns the pid, or -1.
pid_t start_process(const std::vector<std::string>& argv, const Env& env = {},
                    const std::string& log_file = {});

// Waits for a child to end; its exit code, or nullopt on time-out (the child
// is then left running) or when it was killed by a signal.
std::optional<int> wait_for_exit(pid_t pid, std::chrono::milliseconds timeout);

// Polls `condition` every 50 ms until it holds or the time is up.
bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = std::chrono::seconds(15));

class VirtualDesktop {
 public:
  enum class Tray { none, trayer };
  // nullptr when Xvfb, the window manager or the tray host did not come up.
  static std::unique_ptr<VirtualDesktop> start(Tray tray, int width = 1920, int height = 1080);
  ~VirtualDesktop();

  const std::string& display() const { return display_; }
  Env env() const { return {{"DISPLAY", display_}}; }

  // Runs an X tool on this display and returns its standard output ("" when
  // it fails).
  std::string run(const std::vector<std::string>& argv) const;

 private:
  VirtualDesktop() = default;
  std::string display_;
  std::vector<pid_t> pids_;
};

}  // namespace test_support
