#pragma once
// Pushes one update event to the page of the main window, from any thread.
// A missing window or bridge loses the event silently.
#include "framework/app.h"
#include "src/commands/updater/update_event.h"

namespace velmorika {

void emit_update(fw::App& app, const UpdateEvent& event);

}  // namespace velmorika
