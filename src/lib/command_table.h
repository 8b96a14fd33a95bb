#pragma once
// The 21 names of the shell's own page commands and their lookup: exact
// bytes, length first, no allocation.
#include <array>
#include <optional>
#include <string_view>

namespace velmorika {

enum class CommandId {
  kick_drawer,
  print_label,
  close_window,
  list_printers,
  print_invoice,
  minimize_window,
  download_update,
  get_update_state,
  start_drag_window,
  check_for_updates,
  get_network_status,
  get_runtime_origin,
  set_runtime_origin,
  is_maximized_window,
  reset_runtime_origin,
  is_fullscreen_window,
  set_fullscreen_window,
  start_background_check,
  toggle_maximize_window,
  apply_update_and_restart,
  toggle_fullscreen_window,
};

inline constexpr std::array<std::string_view, 21> kCommandNames = {
    "kick_drawer",
    "print_label",
    "close_window",
    "list_printers",
    "print_invoice",
    "minimize_window",
    "download_update",
    "get_update_state",
    "start_drag_window",
    "check_for_updates",
    "get_network_status",
    "get_runtime_origin",
    "set_runtime_origin",
    "is_maximized_window",
    "reset_runtime_origin",
    "is_fullscreen_window",
    "set_fullscreen_window",
    "start_background_check",
    "toggle_maximize_window",
    "apply_update_and_restart",
    "toggle_fullscreen_window",
};

inline constexpr std::string_view command_name(CommandId id) {
  return kCommandNames[static_cast<std::size_t>(id)];
}

// The command of that exact name, if any.
std::optional<CommandId> find_command(std::string_view name);

}  // namespace velmorika
