#include "src/lib/setup.h"

#include "framework/panic.h"
#include "framework/url/url.h"
#include "src/commands/network/app_config.h"
#include "src/commands/network/health_url.h"
#include "src/commands/network/network_status_on_page_load.h"
#include "src/commands/network/runtime_origin.h"
#include "src/lib/background_tasks.h"
#include "src/lib/fullscreen_watcher.h"
#include "src/lib/main_view_recovery.h"
#include "src/lib/main_window.h"
#include "src/lib/native_bridge.h"
#include "src/tray/install_tray.h"

namespace velmorika {
namespace {

// Points the health probe at the POS origin, unless VELMORIKA_HEALTH_URL
// chose one explicitly.
void point_health_url_at(fw::App& app, const std::string& navigated_url) {
  AppConfig& config = app.state<AppConfig>();
  if (config.health_url_is_explicit()) return;
  if (auto health = health_url_for_origin(navigated_url)) config.set_health_url(*health);
}

}  // namespace

fw::Status setup_app(const fw::AppHandle& app) {
  TRY(install_tray(app));

  auto window = main_window(*app);
  if (!window) fw::panic("main window should exist");

  // Registered before the first navigation, so every POS document has it.
  if (!install_native_bridge(*window)) fw::panic("failed to install the native bridge");

  const std::string origin = resolve_runtime_origin(system_app_data_dir());
  auto url = fw::Url::parse(origin);
  if (!url) fw::panic("invalid persisted POS origin");
  const std::string first_url = url->href();
  TRY(window->navigate(first_url));

  point_health_url_at(*app, first_url);
  attach_fullscreen_watcher(*app, window);
  attach_main_view_recovery(app, window);
  // Before the monitor starts: the POS page loads after setup returns.
  attach_network_status_on_page_load(app, window);
  start_background_tasks(app);
  return {};
}

}  // namespace velmorika
