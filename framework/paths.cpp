#include "framework/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace fw {

namespace {

std::optional<std::filesystem::path> absolute_env_path(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  std::filesystem::path path(value);
  // Relative values are invalid by the XDG rules and would depend on the
  // working directory.
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

std::optional<std::filesystem::path> home_dir() {
  if (auto home = absolute_env_path("HOME")) return home;
  const passwd* entry = getpwuid(getuid());
  if (entry == nullptr || entry->pw_dir == nullptr || *entry->pw_dir != '/') return std::nullopt;
  return std::filesystem::path(entry->pw_dir);
}

}  // namespace

std::optional<std::filesystem::path> app_data_dir(std::string_view identifier) {
  if (auto data_home = absolute_env_path("XDG_DATA_HOME")) return *data_home / identifier;
  if (auto home = home_dir()) return *home / ".local" / "share" / identifier;
  return std::nullopt;
}

}  // namespace fw
