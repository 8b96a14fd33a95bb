/*
 * Finds a command by name without scanning the whole table: the name's length picks the few
 * entries that share that length, and only those are compared byte for byte.
 */
#include "src/lib/command_table.h"

#include <initializer_list>

namespace velmorika {
namespace {

// Returns the first candidate whose table name equals the name exactly; if none matches, the
// result is nullopt.
std::optional<CommandId> among(std::string_view name, std::initializer_list<CommandId> ids) {
  for (CommandId id : ids)
    if (name == command_name(id)) return id;
  return std::nullopt;
}

}  // namespace

std::optional<CommandId> find_command(std::string_view name) {
  using enum CommandId;
  // The length picks at most three candidates; their bytes decide.
  switch (name.size()) {
    // Example: "close_window" has 12 bytes, so only close_window is compared; a 14-byte name, or
    // an empty one, falls to the default and is rejected with no comparison at all.
    case 11:
      return among(name, {kick_drawer, print_label});
    case 12:
      return among(name, {close_window});
    case 13:
      return among(name, {list_printers, print_invoice});
    case 15:
      return among(name, {minimize_window, download_update});
    case 16:
      return among(name, {get_update_state});
    case 17:
      return among(name, {start_drag_window, check_for_updates});
    case 18:
      // All three 18-byte names are tried; one wrong byte anywhere, a capital letter for instance,
      // fails all three.
      return among(name, {get_network_status, get_runtime_origin, set_runtime_origin});
    case 19:
      return among(name, {is_maximized_window});
    case 20:
      return among(name, {reset_runtime_origin, is_fullscreen_window});
    case 21:
      return among(name, {set_fullscreen_window});
    case 22:
      return among(name, {start_background_check, toggle_maximize_window});
    case 24:
      return among(name, {apply_update_and_restart, toggle_fullscreen_window});
    default:
      return std::nullopt;
  }
}

}  // namespace velmorika
