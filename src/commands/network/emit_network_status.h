#pragma once
// Tells the page the network status through the bridge's
// "desktop:network" event.
#include <string>

#include "framework/app.h"
#include "src/commands/network/app_config.h"
#include "src/commands/network/network_status.h"

namespace velmorika {

enum class StatusPush {
  kIfChanged,  // the monitor: only a status that differs from the last one
  kForced,     // a page asked: always, and the last status is left alone
};

// `window.__DESKTOP_NATIVE__?.emitNetworkStatus?.("online");`
std::string network_status_push_line(NetworkStatus status);

// Called on a worker. An unforced push records the status before looking at
// the window, so a change seen while the window is hidden or minimised counts
// as told. The window questions are answered on the main thread while this
// thread waits; the push itself is not waited for. Never fails.
void emit_network_status(fw::App& app, AppConfig& config, NetworkStatus status, StatusPush push);
// The same for a status probed when the health URL's generation was
// `probed_generation`: if the URL has changed since, the status is of a
// server the page no longer uses, and it is neither recorded nor told.
void emit_network_status(fw::App& app, AppConfig& config, NetworkStatus status, StatusPush push,
                         std::uint64_t probed_generation);

}  // namespace velmorika
