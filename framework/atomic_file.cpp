#include "framework/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace fw {

namespace {

std::string system_error_text(int code) {
  return std::error_code(code, std::system_category()).message();
}

bool write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Makes the rename itself durable; a failure here doesn't undo the new
// content, so it is not reported.
void sync_directory(const std::filesystem::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A writer killed between creating its temporary file and renaming it leaves
// the temporary behind; the next write clears such leftovers so they never pile
// up. One writer per file is assumed.
void remove_stale_temporaries(const std::filesystem::path& dir, const std::string& prefix) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() == prefix.size() + 6 && name.starts_with(prefix) &&
        it->is_regular_file(ec) && !it->is_symlink(ec))
      ::unlink(it->path().c_str());
  }
}

}  // namespace

Status write_file_atomically(const std::filesystem::path& path, std::string_view content) {
  const std::filesystem::path dir = path.parent_path().empty() ? "." : path.parent_path();
  const std::string prefix = "." + path.filename().string() + ".";
  remove_stale_temporaries(dir, prefix);
  std::string temp = (dir / (prefix + "XXXXXX")).string();
  // mkstemp opens with O_EXCL, so a planted file or link at that name can't
  // redirect the write.
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return error(system_error_text(errno));
  int failure = 0;
  if (!write_all(fd, content) || ::fsync(fd) != 0) failure = errno;
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && ::rename(temp.c_str(), path.c_str()) != 0) failure = errno;
  if (failure != 0) {
    ::unlink(temp.c_str());
    return error(system_error_text(failure));
  }
  sync_directory(dir);
  return {};
}

}  // namespace fw
