#include "src/tray/tray_update_actions.h"

#include "src/commands/updater/install_update.h"
#include "src/commands/updater/update_check.h"

namespace velmorika {

// Outcomes are dropped: the check and the install show what they show
// themselves (notifications, page events).
void run_tray_update_check(const fw::AppHandle& app) {
  (void)run_update_check(app, CheckMode::notify);
}

void run_tray_update_install(const fw::AppHandle& app) { (void)apply_downloaded_update(app); }

}  // namespace velmorika
