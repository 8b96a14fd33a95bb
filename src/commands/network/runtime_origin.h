#pragma once
// Where the POS origin in force comes from: the persisted file, then the
// VELMORIKA_POS_URL environment variable, then the built-in default. Nothing
// is cached; every call reads the file and the environment again.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "config/app_identity.h"
#include "framework/result.h"

namespace velmorika {

inline constexpr std::string_view kBuiltInPosOrigin = "https://pos.velmorika.com";
inline constexpr std::string_view kAppIdentifier = build::identifier;
inline constexpr std::string_view kRuntimeOriginFileName = "runtime-origin.txt";
inline constexpr const char* kPosUrlEnvVar = "VELMORIKA_POS_URL";

// The application's per-user data folder, or the framework's reason why it
// can't be determined. The shell passes the app's; tests pass a temp folder.
using AppDataDirLookup = std::function<fw::Result<std::filesystem::path>()>;

// fw::app_data_dir for this application's identifier ("unknown path" when
// there is no home folder).
AppDataDirLookup system_app_data_dir();

// VELMORIKA_POS_URL when it is set and valid UTF-8 (even if empty), else
// the built-in default. Not normalised.
std::string default_runtime_origin();

// The path of runtime-origin.txt; creates the data folder first.
fw::Result<std::filesystem::path> runtime_origin_path(const AppDataDirLookup& app_data_dir);

// The normalised origin in force. Never fails: an unreadable or rejected
// source falls through to the next one.
std::string resolve_runtime_origin(const AppDataDirLookup& app_data_dir);

// Replaces the file's content with `origin` (already normalised) in one
// atomic step. The error is "Unable to persist POS origin: " + the reason.
fw::Status persist_runtime_origin(const std::filesystem::path& path, std::string_view origin);

}  // namespace velmorika
