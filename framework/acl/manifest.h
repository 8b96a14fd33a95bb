#pragma once
// A plugin's permission manifest and the catalogue of all manifests.
#include <map>
#include <optional>
#include <string>

#include "framework/acl/permission.h"
#include "framework/json.h"

namespace fw {

// Identifier of the set that naming a manifest alone ("shell:default") grants.
inline constexpr std::string_view kDefaultSetIdentifier = "default";

struct Manifest {
  PermissionSet default_set;
  std::map<std::string, Permission, std::less<>> permissions;
  std::map<std::string, PermissionSet, std::less<>> permission_sets;
  std::optional<Json> global_scope_schema;
};

// Keyed by manifest key ("core:window", "shell"); std::string orders by
// unsigned bytes, so a key sorts before its own extensions.
using Catalogue = std::map<std::string, Manifest, std::less<>>;

}  // namespace fw
