/*
 * Unpacks a ZIP update archive held in memory into a folder, using libzip. unpack_zip opens the
 * bytes as a read-only archive with consistency checks. It checks every entry name with
 * stays_inside before writing anything, so one bad name refuses the whole archive. Then, in
 * archive order, it creates each entry's folders with make_dirs and streams each file entry into a
 * new file through write_entry. The first file written is returned as the installer path.
 */
#include "framework/updater/zip_unpack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fw {
namespace {

struct ArchiveCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct EntryCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

std::string archive_error(zip_error_t* err) {
  int code = zip_error_code_zip(err);
  std::string detail = zip_error_strerror(err);
  // Missing compression or encryption support and password errors are labelled "unsupported";
  // every other libzip code is labelled "invalid".
  bool unsupported = code == ZIP_ER_COMPNOTSUPP || code == ZIP_ER_ENCRNOTSUPP ||
                     code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD;
  return (unsupported ? "unsupported Zip archive: " : "invalid Zip archive: ") + detail;
}

std::string io_error(const std::string& what) { return what + ": " + std::strerror(errno); }

// A relative path of plain parts only: nothing that could climb out.
bool stays_inside(const std::string& name) {
  // Splitting on '/' leaves an empty last part for "a/", so a trailing slash passes. Backslashes
  // are refused outright. For "a/../b" the part ".." returns false.
  if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos) return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    if (part == "..") return false;
    start = end + 1;
  }
  return true;
}

Status make_dirs(const std::filesystem::path& folder, const std::string& relative) {
  std::filesystem::path current = folder;
  // Folders are made one level at a time with mode 0700. EEXIST is accepted, so entries that share
  // a folder, or a folder entry listed before its files, do not fail.
  for (const auto& part : std::filesystem::path(relative)) {
    if (part.empty() || part == ".") continue;
    current /= part;
    if (mkdir(current.c_str(), 0700) != 0 && errno != EEXIST) {
      return error(io_error("cannot create " + current.string()));
    }
  }
  return {};
}

Status write_entry(zip_t* archive, zip_uint64_t index, const std::filesystem::path& target) {
  Entry entry(zip_fopen_index(archive, index, 0));
  if (!entry) return error(archive_error(zip_get_error(archive)));
  // O_EXCL and O_NOFOLLOW: never write through a link or over an earlier entry.
  int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
  if (fd < 0) return error(io_error("cannot create " + target.string()));
  // Copies in 64 KiB reads until zip_fread returns 0. The first read or write error is kept and
  // ends the loop.
  std::vector<char> buffer(1 << 16);
  Status result;
  while (true) {
    zip_int64_t n = zip_fread(entry.get(), buffer.data(), buffer.size());
    if (n < 0) {
      result = error(archive_error(zip_file_get_error(entry.get())));
      break;
    }
    if (n == 0) break;
    if (write(fd, buffer.data(), static_cast<std::size_t>(n)) != n) {
      result = error(io_error("cannot write " + target.string()));
      break;
    }
  }
  // A close failure is reported only when no earlier error was, so the first cause wins.
  if (close(fd) != 0 && result) result = error(io_error("cannot write " + target.string()));
  return result;
}

}  // namespace

bool looks_like_zip(std::span<const unsigned char> bytes) {
  // Accepts the local-file header "PK\3\4" and the end-of-central-directory "PK\5\6" that begins
  // an archive with no entries.
  return bytes.size() >= 4 && bytes[0] == 'P' && bytes[1] == 'K' &&
         ((bytes[2] == 3 && bytes[3] == 4) || (bytes[2] == 5 && bytes[3] == 6));
}

Result<std::filesystem::path> unpack_zip(std::span<const unsigned char> bytes,
                                         const std::filesystem::path& folder) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
  if (!source) {
    std::string text = archive_error(&err);
    zip_error_fini(&err);
    return error(text);
  }
  // If opening fails, the source still belongs to the caller and is freed here. On success the
  // archive owns it and zip_discard releases both.
  Archive archive(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &err));
  if (!archive) {
    zip_source_free(source);
    std::string text = archive_error(&err);
    zip_error_fini(&err);
    return error(text);
  }
  zip_error_fini(&err);

  zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  std::vector<std::string> names;
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
    if (!name) return error(archive_error(zip_get_error(archive.get())));
    if (!stays_inside(name)) {
      return error(std::string("invalid Zip archive: the entry \"") + name +
                   "\" leaves the target folder");
    }
    names.emplace_back(name);
  }

  std::optional<std::filesystem::path> installer;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    // A name ending in '/' is a folder entry, and the whole name is created as folders. For a file
    // only its parent is created, e.g. "bin/app" makes "bin".
    bool is_dir = name.back() == '/';
    std::string parent = is_dir ? name : std::filesystem::path(name).parent_path().string();
    TRY(make_dirs(folder, parent));
    if (is_dir) continue;
    std::filesystem::path target = folder / name;
    if (auto written = write_entry(archive.get(), i, target); !written) {
      return std::unexpected(written.error());
    }
    // The installer is the first file entry in archive order, not a file picked by name.
    if (!installer) installer = target;
  }
  if (!installer) return error("binary for the current target not found in the archive");
  return *installer;
}

}  // namespace fw
