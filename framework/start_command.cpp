#include "framework/start_command.h"

#include <spawn.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

extern char** environ;

namespace fw {
namespace {

Result<std::vector<std::string>> read_arguments() {
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(cmdline)), {});
  std::vector<std::string> args;
  for (size_t start = 0; start < raw.size();) {
    size_t end = raw.find('\0', start);
    if (end == std::string::npos) end = raw.size();
    args.emplace_back(raw.substr(start, end - start));
    start = end + 1;
  }
  if (args.empty()) return error("cannot read the command line");
  return args;
}

// The path the system was asked to run (what execve received), made
// absolute against the folder the process started in. /proc/self/exe
// would name the loaded file, which is gone once an update replaced it.
Result<std::string> read_executable() {
  const char* given = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  if (given && *given) {
    std::error_code ec;
    auto path = std::filesystem::absolute(given, ec);
    if (!ec) return path.lexically_normal().string();
  }
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return error(std::strerror(errno));
  return std::string(exe, size_t(n));
}

Result<StartCommand> read_start_command() {
  auto executable = read_executable();
  if (!executable) return std::unexpected(executable.error());
  auto arguments = read_arguments();
  if (!arguments) return std::unexpected(arguments.error());
  return StartCommand{std::move(*executable), std::move(*arguments)};
}

}  // namespace

const Result<StartCommand>& start_command() {
  static const Result<StartCommand> command = read_start_command();
  return command;
}

Status spawn_detached(const StartCommand& command) {
  std::vector<std::string> args = command.arguments;
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  // posix_spawn reports a failed exec (missing file, no permission, not an
  // executable) as its own result.
  int rc = posix_spawn(&pid, command.executable.c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return error(std::strerror(rc));
  return {};
}

}  // namespace fw
