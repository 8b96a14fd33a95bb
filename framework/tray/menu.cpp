/*
 * Validates menu data before it reaches the toolkit: each item needs a non-empty id and a
 * non-empty UTF-8 label, and a menu needs at least one item and ids unique across it. Each check
 * returns an error and leaves the input unchanged.
 */
#include "framework/tray/menu.h"

#include <glib.h>

#include <set>

namespace fw {

Result<MenuItem> make_menu_item(std::string id, std::string text, ItemState state) {
  if (id.empty()) return error("a menu item needs an id");
  if (text.empty()) return error("a menu item needs a text");
  if (!g_utf8_validate(text.data(), gssize(text.size()), nullptr))
    return error("a menu item's text must be UTF-8");
  return MenuItem{std::move(id), std::move(text), state == ItemState::enabled};
}

Result<Menu> make_menu(std::vector<MenuItem> items) {
  if (items.empty()) return error("a menu needs items");
  std::set<std::string> ids;
  for (const auto& item : items)
    if (!ids.insert(item.id).second) return error("duplicate menu item id: " + item.id);
  return Menu{std::move(items)};
}

}  // namespace fw
