#include "src/tray/tray_update_actions.h"

namespace velmorika {

// Until the update commands are wired in, the two items do nothing.
void run_tray_update_check(const fw::AppHandle&) {}
void run_tray_update_install(const fw::AppHandle&) {}

}  // namespace velmorika
