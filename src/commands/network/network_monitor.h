#pragma once
// The background task that keeps the page informed of the network status.
#include <asio/awaitable.hpp>

#include "framework/app.h"
#include "src/commands/network/emit_network_status.h"

namespace velmorika {

// Probes at once, pushes a changed status, then waits the poll interval
// after each probe and push have finished, on the runtime's timer. Never
// returns.
asio::awaitable<void> network_monitor(fw::AppHandle app);

// Starts it on the application's runtime; nothing waits for it.
void start_network_monitor(const fw::AppHandle& app);

// One probe of the health URL in force and its push (`push` as for
// emit_network_status); a status found for a URL replaced meanwhile is
// dropped. Blocks the calling thread for the probe.
NetworkStatus probe_and_emit(fw::App& app, StatusPush push);

// After the health URL has moved: probes the new one at once, off the
// command pool, and tells the page, instead of waiting for the monitor's
// next cycle.
void probe_new_health_url(const fw::AppHandle& app);

}  // namespace velmorika
