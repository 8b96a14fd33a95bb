/*
 * Starts child processes for tests and builds a private X desktop from them. Children are spawned
 * by posix_spawnp with the current environment overridden by chosen variables; start() brings up
 * Xvfb, then openbox, then optionally trayer, polling with X tools until each is ready, and the
 * destructor ends them by pid.
 */
#include "tests/support/virtual_desktop.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace test_support {
namespace {

// Keeps each current entry whose name is not overridden, then appends the overrides: with
// DISPLAY=:0 set and extra {DISPLAY: ":5"}, only DISPLAY=:5 remains.
std::vector<std::string> merged_environment(const Env& extra) {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    auto name = entry.substr(0, entry.find('='));
    if (!extra.contains(name)) out.push_back(entry);
  }
  for (const auto& [name, value] : extra) out.push_back(name + "=" + value);
  return out;
}

pid_t spawn_with(const std::vector<std::string>& argv, const Env& env,
                 posix_spawn_file_actions_t* actions) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // environment owns the strings that envp points into, so it has to live until posix_spawnp
  // returns.
  auto environment = merged_environment(env);
  std::vector<char*> envp;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], actions, nullptr, args.data(), envp.data()) != 0) return -1;
  return pid;
}

}  // namespace

pid_t start_process(const std::vector<std::string>& argv, const Env& env,
                    const std::string& log_file) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string sink = log_file.empty() ? "/dev/null" : log_file;
  // Standard output is opened first and standard error is then duplicated from it, so both land in
  // one appended file; swapping these two actions would break that.
  posix_spawn_file_actions_addopen(&actions, 1, sink.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = spawn_with(argv, env, &actions);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

std::optional<int> wait_for_exit(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    int status = 0;
    // WNOHANG returns 0 while the child runs; a negative result, as for a pid that is not an
    // unreaped child, ends the wait with nullopt.
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      return std::nullopt;
    }
    if (done < 0 || std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The condition is checked before any sleep, so one that already holds returns true at once.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

std::string VirtualDesktop::run(const std::vector<std::string>& argv) const {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = spawn_with(argv, env(), &actions);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end so read() sees end of file once the child exits; otherwise the
  // loop would block.
  close(out[1]);
  std::string text;
  char buffer[4096];
  ssize_t n;
  while (pid > 0 && (n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
  close(out[0]);
  if (pid <= 0) return {};
  int status = 0;
  waitpid(pid, &status, 0);
  // Output is discarded unless the tool exits normally with code 0.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : std::string();
}

std::unique_ptr<VirtualDesktop> VirtualDesktop::start(Tray tray, int width, int height) {
  std::unique_ptr<VirtualDesktop> desktop(new VirtualDesktop());
  // Xvfb picks a free display number and writes it to the pipe.
  // Both ends close on exec; the write end is duplicated onto fd 3 (from a
  // number above 3, so the duplicate is a real one and stays open).
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return nullptr;
  if (fds[1] <= 3) {
    int high = fcntl(fds[1], F_DUPFD_CLOEXEC, 10);
    close(fds[1]);
    fds[1] = high;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  pid_t xvfb = spawn_with({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"},
                          {}, &actions);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's copy closed, an Xvfb that exits before writing a number ends the read loop
  // below with an empty result.
  close(fds[1]);
  if (xvfb < 0) {
    close(fds[0]);
    return nullptr;
  }
  // Recorded before any check, so returning nullptr destroys the desktop and its destructor ends
  // Xvfb.
  desktop->pids_.push_back(xvfb);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) return nullptr;
  desktop->display_ = ":" + number;

  desktop->pids_.push_back(start_process({"openbox"}, desktop->env()));
  // Waits, up to 15 s by default, until wmctrl -m on this display exits 0 with output.
  if (!eventually([&] { return !desktop->run({"wmctrl", "-m"}).empty(); })) return nullptr;
  if (tray == Tray::trayer) {
    desktop->pids_.push_back(
        start_process({"trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request",
                       "--height", "24", "--SetDockType", "true"},
                      desktop->env()));
    if (!eventually([&] {
          return !desktop->run({"xdotool", "search", "--name", "^panel$"}).empty();
        }))
      return nullptr;
  }
  return desktop;
}

VirtualDesktop::~VirtualDesktop() {
  // Ends children in reverse start order, so Xvfb goes last; -1 pids from failed spawns are
  // skipped, and a child still alive 3 s after SIGTERM is killed and reaped.
  for (auto it = pids_.rbegin(); it != pids_.rend(); ++it) {
    if (*it <= 0) continue;
    kill(*it, SIGTERM);
    if (!wait_for_exit(*it, std::chrono::seconds(3))) {
      kill(*it, SIGKILL);
      waitpid(*it, nullptr, 0);
    }
  }
}

}  // namespace test_support
