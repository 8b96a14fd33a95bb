/*
 * Writes the entries, in order, into a real ZIP file with libzip inside a temporary directory,
 * then reads the finished file back as a string.
 */
#include "tests/support/zip_builder.h"

#include <zip.h>

#include <stdexcept>

#include "tests/support/minisign_keys.h"
#include "tests/support/temp_dir.h"

namespace test_support {

std::string make_zip(const std::vector<std::pair<std::string, std::string>>& entries) {
  TempDir dir;
  auto path = dir.path() / "archive.zip";
  int err = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!archive) throw std::runtime_error("zip_open failed");
  for (const auto& [name, content] : entries) {
    // A directory entry is added without content, whatever the pair's second part holds.
    if (!name.empty() && name.back() == '/') {
      zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8);
      continue;
    }
    // The final 0 tells libzip not to free the buffer. libzip reads the buffer only at zip_close,
    // which is still inside this call, while entries is alive.
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      // After a failed add, the source still belongs to this code and is freed here. zip_discard
      // drops the unfinished archive without writing it.
      zip_source_free(source);
      zip_discard(archive);
      throw std::runtime_error("zip_file_add failed");
    }
  }
  // The file is written only here, so a failure to write shows up at this point.
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
  return read_file(path);
}

}  // namespace test_support
