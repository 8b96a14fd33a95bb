#pragma once
// The access list the check consults: per exact command name, one entry per
// grant and page context. Built once; read-only afterwards.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/acl/page_context.h"

namespace fw {

struct ResolvedEntry {
  PageContext context;
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
  // Index of the scope values attached to the grant; none attaches any yet.
  std::optional<std::size_t> scope_id;
};

// Keys are compared byte for byte; std::less<> allows lookup by string_view.
using CommandEntries = std::map<std::string, std::vector<ResolvedEntry>, std::less<>>;

struct ResolvedAccess {
  CommandEntries allowed;
  CommandEntries denied;
};

}  // namespace fw
