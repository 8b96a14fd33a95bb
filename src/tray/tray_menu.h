#pragma once
#include "framework/tray/menu.h"

namespace velmorika {

inline constexpr const char* tray_tooltip = "Velmorika POS";

// The five items of the tray menu; "Restart & Update" is enabled only when
// an update is waiting. A failure to create an item or the menu is a broken
// invariant (panics with the item's or the menu's message).
fw::Menu build_tray_menu(bool update_waiting);

}  // namespace velmorika
