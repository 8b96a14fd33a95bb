#pragma once
// The framework's application commands ("plugin:app|<command>"): what the
// page may ask about the application and the framework.
#include <string_view>

#include "framework/invoke.h"

namespace fw {

// The framework's own version, reported by "plugin:app|framework_version".
inline constexpr std::string_view framework_version = "2.0.0";

bool handle_app_command(Invoke& call, std::string_view command);

}  // namespace fw
