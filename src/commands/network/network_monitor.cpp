#include "src/commands/network/network_monitor.h"

#include <chrono>

#include "framework/blocking.h"
#include "src/commands/network/emit_network_status.h"
#include "src/commands/network/probe_network.h"

namespace velmorika {

asio::awaitable<void> network_monitor(fw::AppHandle app) {
  for (;;) {
    AppConfig& config = app->state<AppConfig>();
    // The probe waits on the server and the push on the main thread: off
    // the pool, which serves the page's commands meanwhile.
    co_await fw::off_pool([&] {
      const NetworkStatus status = probe_network(config);
      emit_network_status(*app, config, status, StatusPush::kIfChanged);
    });
    const std::uint64_t interval = app->state<AppConfig>().network_poll_interval_secs();
    co_await fw::Runtime::sleep(std::chrono::seconds(interval));
  }
}

void start_network_monitor(const fw::AppHandle& app) { app->runtime().spawn(network_monitor(app)); }

}  // namespace velmorika
