/*
 * Derives page command keys and permission identifiers from command names, and splits qualified
 * identifiers.
 */
#include "framework/acl/permission_name.h"

#include <algorithm>

namespace fw {
namespace {

constexpr std::string_view kCorePrefix = "core:";

std::string dashed(std::string_view command) {
  std::string text(command);
  std::replace(text.begin(), text.end(), '_', '-');
  return text;
}

}  // namespace

std::string command_key(std::string_view manifest_key, std::string_view command) {
  // Only one leading "core:" is removed. ("core:window", "close") gives "plugin:window|close", and
  // ("shell", "open") gives "plugin:shell|open".
  if (manifest_key.starts_with(kCorePrefix)) manifest_key.remove_prefix(kCorePrefix.size());
  std::string key = "plugin:";
  key.append(manifest_key).append("|").append(command);
  return key;
}

std::string allow_permission_id(std::string_view command) { return "allow-" + dashed(command); }

std::string deny_permission_id(std::string_view command) { return "deny-" + dashed(command); }

QualifiedIdentifier split_identifier(std::string_view identifier) {
  const auto colon = identifier.rfind(':');
  if (colon == std::string_view::npos) return {{}, identifier};
  return {identifier.substr(0, colon), identifier.substr(colon + 1)};
}

}  // namespace fw
