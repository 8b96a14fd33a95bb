#pragma once
// What the tray icon and its menu do. Both handlers run on the main thread.
#include <functional>

#include "framework/app.h"
#include "framework/tray/tray_icon.h"

namespace velmorika {

// The one-shot tasks of the update items, each owning its app handle.
void tray_check_update_task(fw::AppHandle app);
void tray_restart_update_task(fw::AppHandle app);

// The tasks the menu spawns; tests replace them to watch the dispatch.
struct TrayTasks {
  std::function<void(fw::AppHandle)> check_update = tray_check_update_task;
  std::function<void(fw::AppHandle)> restart_update = tray_restart_update_task;
};

void on_tray_menu_event(const fw::AppHandle& app, const fw::TrayMenuEvent& event,
                        const TrayTasks& tasks = {});
void on_tray_icon_event(const fw::AppHandle& app, const fw::TrayIconEvent& event);

// Shows, restores and focuses the main window; each step whatever the one
// before gave; nothing without a main window.
void show_main_window(fw::App& app);

}  // namespace velmorika
