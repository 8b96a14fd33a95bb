#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

namespace fw {

// The per-user application data folder: $XDG_DATA_HOME (else ~/.local/share)
// joined with the application identifier. Nothing is created here.
std::optional<std::filesystem::path> app_data_dir(std::string_view identifier);

// The per-user cache folder for the application ($XDG_CACHE_HOME, else ~/.cache).
std::optional<std::filesystem::path> app_cache_dir(std::string_view identifier);

}  // namespace fw
