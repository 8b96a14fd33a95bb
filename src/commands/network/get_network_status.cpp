#include "src/commands/network/get_network_status.h"

#include "framework/blocking.h"
#include "src/commands/network/network_monitor.h"

namespace velmorika {

fw::Json get_network_status(fw::App& app) {
  return std::string(network_status_text(probe_and_emit(app, StatusPush::kForced)));
}

void spawn_get_network_status(const fw::AppHandle& app, fw::Responder responder) {
  // The probe may wait seconds on the server: never on a worker of the pool.
  fw::spawn_blocking(
      [app, responder = std::move(responder)] { responder.resolve(get_network_status(*app)); });
}

}  // namespace velmorika
