#pragma once
// How the tray menu is rebuilt once an update is held: the tray registers
// this as managed state at start-up (it owns TrayState and the menu builder).
#include <functional>

namespace velmorika {

struct TrayMenuRefresh {
  // Rebuilds the menu, "restart_update" enabled exactly when `update_held`.
  std::function<void(bool update_held)> refresh;
};

}  // namespace velmorika
