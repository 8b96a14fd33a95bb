#pragma once
// The tray as setup builds it, and the menu refresh after a download.
#include "framework/app.h"
#include "framework/tray/desktop_tray_icon.h"

namespace velmorika {

// Builds the tray icon (default window icon, menu with "Restart & Update"
// disabled, handlers, tooltip) and registers TrayState. No default window
// icon or a menu that cannot be made is a broken invariant (panic); a tray
// or tooltip error is returned.
fw::Status install_tray(const fw::AppHandle& app,
                        const fw::TrayIconBuilder& build = fw::desktop_tray_builder());

// Replaces the tray menu with one whose "Restart & Update" is enabled exactly
// when an update is waiting. Holds the TrayState lock while the menu is made
// and set on the main thread; from a worker thread (it waits for the main
// loop). A failure to set it is ignored.
void refresh_tray_menu(fw::App& app, bool update_waiting);

}  // namespace velmorika
