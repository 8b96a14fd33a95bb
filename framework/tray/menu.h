#pragma once
// A tray menu as data: plain text items with an id, shown in order. The
// toolkit widgets are made from it when the menu is set on an icon.
#include <string>
#include <vector>

#include "framework/result.h"

namespace fw {

enum class ItemState { enabled, disabled };

struct MenuItem {
  std::string id;
  std::string text;
  bool enabled = true;
};

struct Menu {
  std::vector<MenuItem> items;
};

// Fails for an empty id or a text that is empty or not UTF-8 (the toolkit
// takes UTF-8 labels only).
Result<MenuItem> make_menu_item(std::string id, std::string text, ItemState state);

// Fails for a menu without items or with two items of the same id (a click
// could not be told apart).
Result<Menu> make_menu(std::vector<MenuItem> items);

}  // namespace fw
