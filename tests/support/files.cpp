/*
 * Whole-file helpers in binary mode, so bytes pass through unchanged; failures throw
 * std::runtime_error naming the path.
 */
#include "tests/support/files.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test_support {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string read_file_if_present(const std::filesystem::path& path) {
  std::error_code error;
  // An error while checking existence counts as absent and returns an empty string.
  if (!std::filesystem::exists(path, error)) return {};
  return read_file(path);
}

void write_file(const std::filesystem::path& path, std::string_view data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // The stream is checked after writing, so failing to open and failing to write both throw.
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace test_support
