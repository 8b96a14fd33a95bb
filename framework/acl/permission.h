#pragma once
// One entry of a permission manifest: the commands it allows and denies.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/json.h"

namespace fw {

struct Permission {
  std::string identifier;
  std::vector<std::string> commands_allow;
  std::vector<std::string> commands_deny;
  // Optional parts the data model carries for manifests that need them; the
  // framework's own catalogue leaves every one of them empty.
  std::optional<std::string> description;
  std::vector<Json> scope_allow;
  std::vector<Json> scope_deny;
  std::optional<std::vector<std::string>> platforms;
  std::optional<std::uint64_t> version;
};

// A named list of permission identifiers. A member without a colon names a
// permission or set of the same manifest; "manifest:local" names one of
// another manifest (the manifest key is everything before the last colon).
struct PermissionSet {
  std::string identifier;
  std::string description;
  std::vector<std::string> permissions;
};

}  // namespace fw
