/*
 * Checks whether the bubblewrap launcher can make its namespaces on this machine. The constructor
 * first checks that both helper programs are executable, then spawns bubblewrap around /bin/true
 * without waiting for it. wait() reaps that child once and caches the result in outcome_, so later
 * calls and the destructor return the same Status. A failure before spawning is held in started_
 * and becomes the outcome with no waitpid at all.
 */
#include "framework/gtk/web_sandbox.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

extern char** environ;

namespace fw {
namespace {

bool executable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

}  // namespace

WebSandboxProbe::WebSandboxProbe(std::string bubblewrap, std::string dbus_proxy) {
  if (!executable(bubblewrap)) {
    started_ = error(bubblewrap + " is missing");
    return;
  }
  if (!executable(dbus_proxy)) {
    started_ = error(dbus_proxy + " is missing");
    return;
  }
  // The namespaces WebKit's launcher asks for, around a program that does
  // nothing; its own messages go nowhere.
  std::vector<std::string> args = {bubblewrap,
                                   "--ro-bind",
                                   "/",
                                   "/",
                                   "--unshare-pid",
                                   "--unshare-ipc",
                                   "--unshare-uts",
                                   "--unshare-net",
                                   "--die-with-parent",
                                   "/bin/true"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // posix_spawn returns the error number itself instead of setting errno, hence strerror(rc).
  const int rc = posix_spawn(&pid, bubblewrap.c_str(), &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (rc != 0) {
    started_ = error(bubblewrap + ": " + std::strerror(rc));
    return;
  }
  pid_ = pid;
}

WebSandboxProbe::~WebSandboxProbe() { (void)wait(); }

Status WebSandboxProbe::wait() {
  if (outcome_) return *outcome_;
  if (!started_ || pid_ < 0) return *(outcome_ = started_);
  int status = 0;
  pid_t done;
  // Retried when a signal interrupts the wait; pid_ is cleared right after, so the child is reaped
  // at most once.
  do done = waitpid(pid_, &status, 0);
  while (done < 0 && errno == EINTR);
  pid_ = -1;
  if (done < 0) return *(outcome_ = error(std::string("waitpid: ") + std::strerror(errno)));
  // A non-zero exit and a death by signal both count as the launcher failing.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return *(outcome_ = Status{});
  return *(outcome_ = error("the sandbox launcher cannot create its namespaces here"));
}

}  // namespace fw
