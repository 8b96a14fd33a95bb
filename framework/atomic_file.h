#pragma once
// Replacing a small file so that a crash, power cut or full disk leaves
// either the old content or the new, never a torn or empty file.
#include <filesystem>
#include <string_view>

#include "framework/result.h"

namespace fw {

// Writes `content` to a fresh temporary file beside `path`, flushes it to
// disk and renames it over `path`. On failure the error is the system's text
// (e.g. "No space left on device"), `path` is untouched and no temporary file
// is left behind. The new file is readable by its owner only.
Status write_file_atomically(const std::filesystem::path& path, std::string_view content);

}  // namespace fw
