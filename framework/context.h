#pragma once
// Everything compiled into the application for the framework: configuration,
// embedded assets, default window icon, package information, access policy.
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "framework/acl/resolved_access.h"
#include "framework/assets.h"
#include "framework/config.h"
#include "framework/image.h"

namespace fw {

struct Context {
  Config config;
  std::shared_ptr<const AssetProvider> assets;
  std::optional<Image> default_window_icon;
  PackageInfo package_info;
  // The resolved access list every page call is checked against; without one
  // only own commands from local content pass.
  std::shared_ptr<const ResolvedAccess> access;
};

}  // namespace fw
