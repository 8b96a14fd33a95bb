#pragma once
// Naming rules shared by the catalogue and the resolver.
#include <string>
#include <string_view>

namespace fw {

// "plugin:" + plugin + "|" + command: the name under which pages call a
// catalogued command. A leading "core:" of the manifest key is not part of it.
std::string command_key(std::string_view manifest_key, std::string_view command);

// "allow-toggle-maximize" for toggle_maximize, and "deny-..." likewise.
std::string allow_permission_id(std::string_view command);
std::string deny_permission_id(std::string_view command);

// A qualified identifier split at its last colon, so "core:window:default"
// is manifest "core:window", local identifier "default".
struct QualifiedIdentifier {
  std::string_view manifest_key;
  std::string_view local_identifier;
};
// Empty manifest_key when the identifier holds no colon.
QualifiedIdentifier split_identifier(std::string_view identifier);

}  // namespace fw
