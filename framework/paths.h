#pragma once
// Per-user folders the framework keeps an application's files in.
#include <filesystem>
#include <optional>
#include <string_view>

namespace fw {

// $XDG_DATA_HOME (else ~/.local/share) joined with the application's
// identifier; nullopt when neither that variable nor a home folder is known.
// The folder is not created here.
std::optional<std::filesystem::path> app_data_dir(std::string_view identifier);

}  // namespace fw
