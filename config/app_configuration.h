#pragma once
// The compiled-in application configuration and package information.
#include "config/app_identity.h"
#include "framework/config.h"

namespace velmorika {

inline constexpr const char* product_name = build::product_name;
inline constexpr const char* app_version = build::version;
inline constexpr const char* app_identifier = build::identifier;
inline constexpr const char* main_label = "main";

fw::Config app_configuration();
fw::PackageInfo package_information();

}  // namespace velmorika
