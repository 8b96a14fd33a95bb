#pragma once
#include "framework/app.h"

namespace velmorika {

// The setup hook: run once on the event-loop thread when the window `main`
// shows the splash page.
fw::Status setup_app(const fw::AppHandle& app);

}  // namespace velmorika
