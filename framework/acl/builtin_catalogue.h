#pragma once
// The framework's own permission catalogue: one manifest per built-in command
// set and per bundled plugin (notification, shell, updater), each command with
// an "allow-" and a "deny-" permission, and each manifest's default set.
#include "framework/acl/manifest.h"

namespace fw {

// Built afresh on each call; the application builds it once at start-up.
Catalogue builtin_catalogue();

}  // namespace fw
