#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace test_support {
namespace {

int exit_code_of(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// The program's path, looked up in the PATH of `env`.
std::string find_program(const std::string& name, const Environment& env) {
  if (name.find('/') != std::string::npos) return name;
  auto path = env.find("PATH");
  std::string dirs = path == env.end() ? "/usr/bin:/bin" : path->second;
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  throw std::runtime_error("cannot find " + name + " in PATH");
}

}  // namespace

Environment current_environment() {
  Environment env;
  for (char** entry = environ; *entry; ++entry) {
    std::string text = *entry;
    auto eq = text.find('=');
    if (eq != std::string::npos) env[text.substr(0, eq)] = text.substr(eq + 1);
  }
  return env;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Environment& env,
                           const std::filesystem::path& stdout_file,
                           const std::filesystem::path& stderr_file, int extra_fd) {
  // Everything the child needs is prepared before the fork: between fork and
  // exec only plain system calls run.
  const std::string program = find_program(argv.at(0), env);
  const std::string out = stdout_file.empty() ? "/dev/null" : stdout_file.string();
  const std::string err = stderr_file.empty() ? "/dev/null" : stderr_file.string();
  std::vector<std::string> env_text;
  for (const auto& [k, v] : env) env_text.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (auto& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("cannot start " + argv[0] + ": fork failed");
  if (pid_ == 0) {
    // Its own process group, so a stop reaches what it starts; and it dies
    // with the test, even when the test ends without cleaning up.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    int in = open("/dev/null", O_RDONLY);
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || o < 0 || e < 0) _exit(127);
    // A descriptor the child inherits as 3 (Xvfb's -displayfd, for one).
    if (extra_fd >= 0 && dup2(extra_fd, 3) < 0) _exit(127);
    if (dup2(in, 0) < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(127);
    // Nothing else of the test leaks into it (a death test's pipe, for one).
    syscall(SYS_close_range, extra_fd >= 0 ? 4 : 3, ~0U, 0);
    execve(program.c_str(), argp.data(), envp.data());
    _exit(127);
  }
}

ChildProcess::~ChildProcess() { stop(); }

std::optional<int> ChildProcess::wait_for_exit(std::chrono::milliseconds timeout) {
  if (exit_code_) return exit_code_;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    int status = 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      exit_code_ = exit_code_of(status);
      return exit_code_;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool ChildProcess::running() { return !wait_for_exit(std::chrono::milliseconds(0)); }

void ChildProcess::stop() {
  if (pid_ <= 0 || exit_code_) return;
  ::kill(-pid_, SIGTERM);
  if (wait_for_exit(std::chrono::seconds(3))) return;
  ::kill(-pid_, SIGKILL);
  wait_for_exit(std::chrono::seconds(5));
}

}  // namespace test_support
