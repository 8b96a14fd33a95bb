#pragma once
// A child process a test starts and owns: environment given whole, stdout
// and stderr to files, a bounded wait, and a kill of that one process.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

using Environment = std::map<std::string, std::string>;

class ChildProcess {
 public:
  // Starts argv[0] (looked up in PATH) with exactly `env`. Output goes to the
  // given files (empty path: /dev/null). Throws when it cannot start.
  ChildProcess(const std::vector<std::string>& argv, const Environment& env,
               const std::filesystem::path& stdout_file = {},
               const std::filesystem::path& stderr_file = {}, int extra_fd = -1);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // The exit code (128 + signal when killed), or nothing after the time-out.
  std::optional<int> wait_for_exit(std::chrono::milliseconds timeout);
  bool running();
  // SIGTERM, then SIGKILL after a grace period; reaps the process.
  void stop();

 private:
  pid_t pid_ = -1;
  std::optional<int> exit_code_;
};

// The current process's environment as a map.
Environment current_environment();

}  // namespace test_support
