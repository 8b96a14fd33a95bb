#pragma once
// Turns capabilities into the resolved access list.
#include <span>

#include "framework/acl/capability.h"
#include "framework/acl/manifest.h"
#include "framework/acl/resolved_access.h"
#include "framework/result.h"

namespace fw {

// Each permission a grant reaches adds, for every command it allows (or
// denies), one entry per context of the capability under the command's key.
// A command reached by two grants carries its entries twice. Fails on an
// unknown manifest or identifier and on a set that contains itself.
Result<ResolvedAccess> resolve_capabilities(const Catalogue& catalogue,
                                            std::span<const Capability> capabilities);

}  // namespace fw
