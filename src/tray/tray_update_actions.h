#pragma once
// What the tray's two update items run. The update code provides the bodies:
// the non-silent update check, and installing the downloaded update. Both
// run on a worker thread; their outcome is dropped.
#include "framework/app.h"

namespace velmorika {

void run_tray_update_check(const fw::AppHandle& app);
void run_tray_update_install(const fw::AppHandle& app);

}  // namespace velmorika
