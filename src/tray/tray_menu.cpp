/*
 * Builds the tray menu from five items made one at a time. Any item or menu that cannot be made
 * panics, so a caller either gets the whole menu or the process stops.
 */
#include "src/tray/tray_menu.h"

#include "framework/panic.h"

namespace velmorika {
namespace {

fw::MenuItem item_or_panic(const char* id, const char* text, fw::ItemState state) {
  auto item = fw::make_menu_item(id, text, state);
  if (!item) fw::panic(std::string(id) + " menu item");
  return std::move(*item);
}

}  // namespace

fw::Menu build_tray_menu(bool update_waiting) {
  using enum fw::ItemState;
  // Created in this order (it decides which failure is reported first), shown
  // with "Restart & Update" before "Restart".
  auto open = item_or_panic("open", "Open Velmorika POS", enabled);
  auto check_update = item_or_panic("check_update", "Check for Updates", enabled);
  auto restart = item_or_panic("restart", "Restart", enabled);
  // Only this item depends on the flag: build_tray_menu(false) makes it disabled, and true makes
  // it enabled.
  auto restart_update =
      item_or_panic("restart_update", "Restart & Update", update_waiting ? enabled : disabled);
  auto quit = item_or_panic("quit", "Quit", enabled);
  // The user sees the items in the order of this list, not the order in which they were created.
  auto menu = fw::make_menu({std::move(open), std::move(check_update), std::move(restart_update),
                             std::move(restart), std::move(quit)});
  if (!menu) fw::panic("tray menu");
  return std::move(*menu);
}

}  // namespace velmorika
