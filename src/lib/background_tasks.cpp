/*
 * Starts the network monitor and spawns the endless update-check coroutine on the app's runtime.
 */
#include "src/lib/background_tasks.h"

#include "src/commands/network/network_monitor.h"
#include "src/commands/updater/update_check.h"

namespace velmorika {

void start_background_tasks(const fw::AppHandle& app) {
  start_network_monitor(app);
  app->runtime().spawn(background_update_check(app));
}

}  // namespace velmorika
