#include "src/commands/network/runtime_origin.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "framework/atomic_file.h"
#include "framework/paths.h"
#include "framework/utf8.h"
#include "src/commands/network/pos_origin.h"

namespace velmorika {

namespace {

// An origin is a few dozen bytes; anything far larger is not one, and
// reading it whole would only waste memory.
constexpr std::size_t kMaxOriginFileSize = 1 << 20;

bool is_regular(const struct stat& info) { return S_ISREG(info.st_mode); }

// The whole file, or nullopt when it is missing, unreadable, too large or no
// regular file at all. A FIFO or a device there would block the read (and
// start-up with it) or never end, so neither is opened as one: the path is
// looked at first, opened without waiting, and what was opened checked again.
std::optional<std::string> read_small_file(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !is_regular(info)) return std::nullopt;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  if (::fstat(fd, &info) != 0 || !is_regular(info)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string content;
  char chunk[4096];
  bool ok = true;
  while (true) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 || content.size() + static_cast<std::size_t>(got) > kMaxOriginFileSize) {
      ok = false;
      break;
    }
    if (got == 0) break;
    content.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return content;
}

std::optional<std::string> persisted_origin(const AppDataDirLookup& app_data_dir) {
  auto path = runtime_origin_path(app_data_dir);
  if (!path) return std::nullopt;
  auto content = read_small_file(*path);
  if (!content || !fw::is_valid_utf8(*content)) return std::nullopt;
  auto origin = normalize_pos_origin(*content);
  if (!origin) return std::nullopt;
  return *origin;
}

}  // namespace

AppDataDirLookup system_app_data_dir() {
  return []() -> fw::Result<std::filesystem::path> {
    auto dir = fw::app_data_dir(kAppIdentifier);
    if (!dir) return fw::error("unknown path");
    return *dir;
  };
}

std::string default_runtime_origin() {
  const char* value = std::getenv(kPosUrlEnvVar);
  if (value != nullptr && fw::is_valid_utf8(value)) return value;
  return std::string(kBuiltInPosOrigin);
}

fw::Result<std::filesystem::path> runtime_origin_path(const AppDataDirLookup& app_data_dir) {
  auto dir = app_data_dir ? app_data_dir() : fw::error("unknown path");
  if (!dir) return fw::error("Unable to resolve app data directory: " + dir.error());
  std::error_code ec;
  std::filesystem::create_directories(*dir, ec);
  if (ec) return fw::error("Unable to create app data directory: " + ec.message());
  return *dir / kRuntimeOriginFileName;
}

std::string resolve_runtime_origin(const AppDataDirLookup& app_data_dir) {
  const std::string fallback = default_runtime_origin();
  if (auto origin = persisted_origin(app_data_dir)) return *origin;
  auto normalised = normalize_pos_origin(fallback);
  return normalised ? *normalised : std::string(kBuiltInPosOrigin);
}

fw::Status persist_runtime_origin(const std::filesystem::path& path, std::string_view origin) {
  auto written = fw::write_file_atomically(path, origin);
  if (!written) return fw::error("Unable to persist POS origin: " + written.error());
  return {};
}

}  // namespace velmorika
