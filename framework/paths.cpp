/*
 * Resolves the per-user XDG data and cache folders. A set, absolute variable wins, otherwise a
 * fallback under the home folder is used, and the identifier is appended.
 */
#include "framework/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace fw {
namespace {

std::optional<std::filesystem::path> home_dir() {
  // An empty HOME counts as unset, and the password database is the fallback.
  if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home);
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
  return std::nullopt;
}

// The XDG rule: the variable when it holds an absolute path, else the fallback
// under the home folder.
std::optional<std::filesystem::path> xdg_dir(const char* variable, const char* fallback) {
  if (const char* value = std::getenv(variable); value && *value) {
    std::filesystem::path path(value);
    // A relative value is ignored and the home fallback is used.
    if (path.is_absolute()) return path;
  }
  auto home = home_dir();
  if (!home) return std::nullopt;
  return *home / fallback;
}

}  // namespace

std::optional<std::filesystem::path> app_data_dir(std::string_view identifier) {
  auto base = xdg_dir("XDG_DATA_HOME", ".local/share");
  if (!base) return std::nullopt;
  // Example: with XDG_DATA_HOME unset and HOME=/home/u, identifier my.app gives
  // /home/u/.local/share/my.app.
  return *base / std::string(identifier);
}

std::optional<std::filesystem::path> app_cache_dir(std::string_view identifier) {
  auto base = xdg_dir("XDG_CACHE_HOME", ".cache");
  if (!base) return std::nullopt;
  return *base / std::string(identifier);
}

}  // namespace fw
