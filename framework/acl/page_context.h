#pragma once
// Where a page must be for a grant to apply to it.
#include <variant>

#include "framework/acl/url_pattern.h"

namespace fw {

// Content the framework serves itself (embedded assets, its own schemes).
struct LocalContext {};

// A remote page on an origin that is only known at call time: the
// application registers a provider that returns the origin in force, and a
// change of that origin changes which pages the grant reaches.
struct DynamicRemoteOrigin {};

// A remote page whose URL the pattern matches.
struct RemoteUrl {
  UrlPattern pattern;
};

using PageContext = std::variant<LocalContext, DynamicRemoteOrigin, RemoteUrl>;

}  // namespace fw
