#include "src/tray/tray_handlers.h"

#include "framework/blocking.h"
#include "src/lib/main_window.h"
#include "src/tray/tray_update_actions.h"

namespace velmorika {

void tray_check_update_task(fw::AppHandle app) { run_tray_update_check(app); }
void tray_restart_update_task(fw::AppHandle app) { run_tray_update_install(app); }

void on_tray_menu_event(const fw::AppHandle& app, const fw::TrayMenuEvent& event,
                        const TrayTasks& tasks) {
  const std::string& id = event.id;
  if (id == "open") {
    show_main_window(*app);
  } else if (id == "quit") {
    app->exit(0);
  } else if (id == "restart") {
    app->restart();
  } else if (id == "check_update") {
    // Every click starts its own task; nothing waits for it. Both wait on a
    // server or the disk, so they run off the command pool.
    fw::spawn_blocking([task = tasks.check_update, app] { task(app); });
  } else if (id == "restart_update") {
    fw::spawn_blocking([task = tasks.restart_update, app] { task(app); });
  }
}

void on_tray_icon_event(const fw::AppHandle& app, const fw::TrayIconEvent& event) {
  if (event.kind == fw::TrayIconEventKind::double_click) show_main_window(*app);
}

void show_main_window(fw::App& app) {
  auto window = main_window(app);
  if (!window) return;
  (void)window->show();
  (void)window->unminimize();
  (void)window->set_focus();
}

}  // namespace velmorika
