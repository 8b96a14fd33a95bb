#pragma once
// The page command `get_network_status`: probes, pushes the result (always),
// and replies with the status word as a JSON string.

#include "framework/app.h"
#include "framework/invoke.h"
#include "framework/json.h"

namespace velmorika {

// The command's body; blocks the calling worker for the probe.
fw::Json get_network_status(fw::App& app);

// Runs the body on a blocking thread (off the command pool) and replies
// through `responder`.
void spawn_get_network_status(const fw::AppHandle& app, fw::Responder responder);

}  // namespace velmorika
