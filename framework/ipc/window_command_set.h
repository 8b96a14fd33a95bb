#pragma once
// The framework's window commands ("plugin:window|<command>"). Each acts on
// the window named by the "label" argument, or on the calling window.
#include <string_view>

#include "framework/invoke.h"

namespace fw {

// Serves the call and replies when the command is built; false otherwise.
bool handle_window_command(Invoke& call, std::string_view command);

}  // namespace fw
