#pragma once
// Unpacking an update archive (ZIP) into a private folder.
#include <filesystem>
#include <span>

#include "framework/result.h"

namespace fw {

bool looks_like_zip(std::span<const unsigned char> bytes);

// Unpacks every entry under `folder` and returns the path of the first file
// entry, the installer. An entry whose path would leave the folder (absolute,
// or with a ".." part) refuses the whole archive before anything is written.
Result<std::filesystem::path> unpack_zip(std::span<const unsigned char> bytes,
                                         const std::filesystem::path& folder);

}  // namespace fw
