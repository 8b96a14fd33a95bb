#pragma once
// Whole-file reads and writes for tests and their fixtures.
#include <filesystem>
#include <string>
#include <string_view>

namespace test_support {

// The file's bytes; throws when it cannot be opened.
std::string read_file(const std::filesystem::path& path);
// The file's bytes, or "" when there is no such file (a log not written yet).
std::string read_file_if_present(const std::filesystem::path& path);
// Replaces the file's content; throws when it cannot be written.
void write_file(const std::filesystem::path& path, std::string_view data);

}  // namespace test_support
