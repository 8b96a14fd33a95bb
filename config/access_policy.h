#pragma once
// The shell's access policy: one capability for the window "main", in three
// page contexts (local content, the POS origin in force, plain-HTTP pages on
// localhost), granting framework commands through catalogue identifiers and
// the shell's own commands by name.
#include <span>
#include <string_view>

#include "framework/acl/capability.h"
#include "framework/acl/manifest.h"
#include "framework/acl/resolved_access.h"

namespace velmorika {

// own_commands: the names the command table serves, so that the policy and
// the dispatcher can never disagree on them.
fw::Capability main_capability(std::span<const std::string_view> own_commands);

// The resolved list the framework's access check consults. The POS origin
// context is a dynamic remote origin: the app registers a provider that
// returns the origin in force. A policy that does not resolve against the
// catalogue is a broken build and panics.
fw::ResolvedAccess resolve_access_policy(const fw::Catalogue& catalogue,
                                         std::span<const std::string_view> own_commands);

}  // namespace velmorika
