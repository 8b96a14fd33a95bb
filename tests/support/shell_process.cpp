/*
 * Launches the shell executable with a private temporary tree for data, cache and home, and an
 * environment derived from the test's own, then exposes its pid, its exit, its stderr and its main
 * window. The inherited VELMORIKA_POS_URL and VELMORIKA_HEALTH_URL are dropped so that only
 * ShellOptions decide them. extra_env is applied last and can override anything set before it.
 */
#include "tests/support/shell_process.h"

#include <signal.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/support/eventually.h"
#include "tests/support/paths.h"

namespace test_support {

ShellProcess::ShellProcess(const VirtualDisplay& display, ShellOptions options) {
  data_home_ = dir_.path() / "data";
  std::filesystem::create_directories(data_home_);
  std::filesystem::create_directories(dir_.path() / "cache");
  std::filesystem::create_directories(dir_.path() / "home");
  stderr_file_ = dir_.path() / "stderr.txt";
  Environment env = display.with_display(current_environment());
  env.erase("VELMORIKA_POS_URL");
  env.erase("VELMORIKA_HEALTH_URL");
  env["XDG_DATA_HOME"] = data_home_.string();
  env["XDG_CACHE_HOME"] = (dir_.path() / "cache").string();
  env["HOME"] = (dir_.path() / "home").string();
  // Nothing the shell does in a test may leave loopback.
  env["NO_PROXY"] = env["no_proxy"] = "*";
  if (!options.pos_url.empty()) env["VELMORIKA_POS_URL"] = options.pos_url;
  for (const auto& [k, v] : options.extra_env) env[k] = v;
  // The wrapper comes first and the shell path last; for example, wrapper {"w", "-x"} runs "w -x
  // <binary_dir>/velmorika-pos".
  std::vector<std::string> argv = options.wrapper;
  argv.push_back(shell_executable().string());
  process_ = std::make_unique<ChildProcess>(argv, env, "", stderr_file_);
}

// Stopping in the body, before any member is destroyed, brings the shell down before dir_ removes
// its folders.
ShellProcess::~ShellProcess() { process_->stop(); }

void ShellProcess::kill_hard() {
  const pid_t pid = process_->pid();
  if (!process_->running()) return;
  ::kill(pid, SIGKILL);
  // Waiting reaps the shell first, then the kill with -pid reaches the children still in its
  // group.
  process_->wait_for_exit(std::chrono::seconds(5));
  // The shell led its own process group; its children are still in it.
  ::kill(-pid, SIGKILL);
}

std::string ShellProcess::stderr_text() const {
  std::ifstream in(stderr_file_);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string shell_main_window(const VirtualDisplay& display, const ShellProcess& shell) {
  std::string found;
  // eventually retries this check until it returns true; if no window ever matches, found stays
  // empty.
  eventually([&] {
    auto ids =
        display.run({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(shell.pid())});
    // The match is exact, including the trailing newline xdotool prints, and when several windows
    // match, the last one wins.
    for (const auto& id : words(ids.value_or("")))
      if (display.run({"xdotool", "getwindowname", id}).value_or("") == "Velmorika POS\n")
        found = id;
    return !found.empty();
  });
  return found;
}

}  // namespace test_support
