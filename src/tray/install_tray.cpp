#include "src/tray/install_tray.h"

#include "framework/panic.h"
#include "src/commands/updater/tray_menu_refresh.h"
#include "src/tray/tray_handlers.h"
#include "src/tray/tray_menu.h"
#include "src/tray/tray_state.h"

namespace velmorika {

fw::Status install_tray(const fw::AppHandle& app, const fw::TrayIconBuilder& build) {
  const auto& icon = app->default_window_icon();
  if (!icon) fw::panic("app icon required");

  fw::TrayIconSettings settings;
  settings.icon = *icon;
  settings.menu = build_tray_menu(false);
  settings.menu_on_left_click = false;
  // Weak: the icon lives in the app's state and must not keep the app alive.
  std::weak_ptr<fw::App> weak = app;
  settings.on_menu_event = [weak](const fw::TrayMenuEvent& event) {
    if (auto app = weak.lock()) on_tray_menu_event(app, event);
  };
  settings.on_icon_event = [weak](const fw::TrayIconEvent& event) {
    if (auto app = weak.lock()) on_tray_icon_event(app, event);
  };

  auto tray = TRY(build(*app, std::move(settings)));
  TRY(tray->set_tooltip(tray_tooltip));
  app->manage(TrayState(std::move(tray)));
  // The download code rebuilds the menu through this once an update is held.
  app->manage(TrayMenuRefresh{[weak](bool update_held) {
    if (auto app = weak.lock()) refresh_tray_menu(*app, update_held);
  }});
  return {};
}

void refresh_tray_menu(fw::App& app, bool update_waiting) {
  app.state<TrayState>().with_tray_icon(
      [&](fw::TrayIcon& icon) { (void)icon.set_menu(build_tray_menu(update_waiting)); });
}

}  // namespace velmorika
