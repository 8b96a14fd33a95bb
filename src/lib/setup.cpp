#include "src/lib/setup.h"

#include "framework/panic.h"
#include "src/lib/fullscreen_watcher.h"
#include "src/lib/main_window.h"
#include "src/tray/install_tray.h"

namespace velmorika {

fw::Status setup_app(const fw::AppHandle& app) {
  if (auto tray = install_tray(app); !tray) return tray;
  auto window = main_window(*app);
  if (!window) fw::panic("main window should exist");
  attach_fullscreen_watcher(*app, window);
  return {};
}

}  // namespace velmorika
