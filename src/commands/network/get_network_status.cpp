#include "src/commands/network/get_network_status.h"

#include "src/commands/network/emit_network_status.h"
#include "src/commands/network/probe_network.h"

namespace velmorika {

fw::Json get_network_status(fw::App& app) {
  AppConfig& config = app.state<AppConfig>();
  const NetworkStatus status = probe_network(config);
  emit_network_status(app, config, status, StatusPush::kForced);
  return std::string(network_status_text(status));
}

void spawn_get_network_status(const fw::AppHandle& app, fw::Responder responder) {
  app->runtime().spawn(
      [app, responder = std::move(responder)] { responder.resolve(get_network_status(*app)); });
}

}  // namespace velmorika
