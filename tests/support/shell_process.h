#pragma once
// The real shell executable under test: its own data and cache folders, a
// display, a POS origin, and its stderr captured.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_display.h"

namespace test_support {

struct ShellOptions {
  std::string pos_url;  // VELMORIKA_POS_URL; empty: unset
  Environment extra_env;
  // A command the shell is started through (it ends by running the shell
  // in its own place, as exec does); empty: none.
  std::vector<std::string> wrapper = {};
};

class ShellProcess {
 public:
  ShellProcess(const VirtualDisplay& display, ShellOptions options);
  ~ShellProcess();

  std::optional<int> wait_for_exit(std::chrono::milliseconds timeout) {
    return process_->wait_for_exit(timeout);
  }
  bool running() { return process_->running(); }
  pid_t pid() const { return process_->pid(); }
  void stop() { process_->stop(); }
  // SIGKILL to the shell alone, as a crash or a pulled plug would end it;
  // then whatever it had started is cleared away too.
  void kill_hard();
  std::string stderr_text() const;
  const std::filesystem::path& data_home() const { return data_home_; }

 private:
  TempDir dir_;
  std::filesystem::path data_home_;
  std::filesystem::path stderr_file_;
  std::unique_ptr<ChildProcess> process_;
};

// The shell's main window ("Velmorika POS") as xdotool names it, once it is
// mapped; empty if it never is.
std::string shell_main_window(const VirtualDisplay& display, const ShellProcess& shell);

}  // namespace test_support
