#pragma once
// The two endless tasks the setup step starts: the network monitor and the
// background update check.
#include "framework/app.h"

namespace velmorika {

// Spawns both on the runtime, each with its own app handle; nothing waits.
void start_background_tasks(const fw::AppHandle& app);

}  // namespace velmorika
