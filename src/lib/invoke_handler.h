#pragma once
// The shell's page-call handler: serves exactly the names of the command
// table, each with exactly one reply; any other name is left to the
// framework, which answers "not found".
#include "framework/invoke.h"
#include "src/lib/command_bodies.h"

namespace velmorika {

inline constexpr std::string_view kNotAWebviewWindow = "current webview is not a WebviewWindow";

// The application's command handler.
bool invoke_handler(fw::Invoke& call);

// The same over given bodies.
bool dispatch_command(fw::Invoke& call, const CommandBodies& bodies);

}  // namespace velmorika
