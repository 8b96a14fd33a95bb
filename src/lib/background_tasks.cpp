#include "src/lib/background_tasks.h"

namespace velmorika {

void start_background_tasks(const fw::AppHandle& app) {
  // SEAM: spawn `network_monitor` (src/commands/network) and then
  // `background_update_check` (src/commands/updater) here, each as
  // app->runtime().spawn(...) with its own copy of `app`, when they land.
  (void)app;
}

}  // namespace velmorika
