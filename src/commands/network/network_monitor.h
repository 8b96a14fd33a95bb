#pragma once
// The background task that keeps the page informed of the network status.
#include <asio/awaitable.hpp>

#include "framework/app.h"

namespace velmorika {

// Probes at once, pushes a changed status, then waits the poll interval
// after each probe and push have finished, on the runtime's timer. Never
// returns.
asio::awaitable<void> network_monitor(fw::AppHandle app);

// Starts it on the application's runtime; nothing waits for it.
void start_network_monitor(const fw::AppHandle& app);

}  // namespace velmorika
