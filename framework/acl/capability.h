#pragma once
// A grant of permissions to the pages of some windows in some contexts.
#include <string>
#include <vector>

#include "framework/acl/page_context.h"

namespace fw {

struct Capability {
  std::string identifier;
  std::string description;
  // Glob patterns matched against the label of the window (or webview) that
  // hosts the calling page.
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
  std::vector<PageContext> contexts;
  // Qualified catalogue identifiers: "manifest:permission" or
  // "manifest:default" (the manifest key is everything before the last colon).
  std::vector<std::string> permissions;
  // The application's own command names, granted as they are; they are not
  // catalogued, so no permission can name them.
  std::vector<std::string> commands;
};

}  // namespace fw
