#include "src/commands/network/network_monitor.h"

#include <chrono>

#include "framework/blocking.h"
#include "src/commands/network/emit_network_status.h"
#include "src/commands/network/probe_network.h"

namespace velmorika {

asio::awaitable<void> network_monitor(fw::AppHandle app) {
  for (;;) {
    // The probe waits on the server and the push on the main thread: off
    // the pool, which serves the page's commands meanwhile.
    co_await fw::off_pool([&] { probe_and_emit(*app, StatusPush::kIfChanged); });
    const std::uint64_t interval = app->state<AppConfig>().network_poll_interval_secs();
    co_await fw::Runtime::sleep(std::chrono::seconds(interval));
  }
}

void start_network_monitor(const fw::AppHandle& app) { app->runtime().spawn(network_monitor(app)); }

NetworkStatus probe_and_emit(fw::App& app, StatusPush push) {
  AppConfig& config = app.state<AppConfig>();
  const std::uint64_t generation = config.health_url_generation();
  const NetworkStatus status = probe_network(config);
  emit_network_status(app, config, status, push, generation);
  return status;
}

void probe_new_health_url(const fw::AppHandle& app) {
  // Unforced: recorded as the monitor's own result, so a page that loads
  // after it is told this status, and one already loaded hears it now.
  fw::spawn_blocking([app] { probe_and_emit(*app, StatusPush::kIfChanged); });
}

}  // namespace velmorika
