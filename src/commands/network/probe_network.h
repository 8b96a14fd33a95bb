#pragma once
// One look at the health URL, condensed into a status. Blocks the calling
// worker for at most the client's time-out (6 s).
#include "src/commands/network/app_config.h"
#include "src/commands/network/network_status.h"

namespace velmorika {

NetworkStatus probe_network(const AppConfig& config);

}  // namespace velmorika
