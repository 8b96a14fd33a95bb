#pragma once
// The compiled-in application configuration and package information.
#include "framework/config.h"

namespace velmorika {

inline constexpr const char* product_name = "Velmorika POS";
inline constexpr const char* app_version = "1.1.29";
inline constexpr const char* app_identifier = "com.velmorika.posdesktop";
inline constexpr const char* main_label = "main";

fw::Config app_configuration();
fw::PackageInfo package_information();

}  // namespace velmorika
