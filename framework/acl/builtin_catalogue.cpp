/*
 * Builds the framework's permission catalogue from a fixed table of command names. Each table row
 * becomes one manifest that holds an allow and a deny permission for each of its commands, and a
 * default set that lists the allow permissions of the row's default commands. The "core" manifest
 * is built separately and holds only a default set whose members name other manifests' default
 * sets. The resolver expands these identifiers, so a grant of "core:window:default" reaches
 * "allow-get-all-windows" and from there the command key "plugin:window|get_all_windows".
 */
#include "framework/acl/builtin_catalogue.h"

#include <initializer_list>
#include <string_view>

#include "framework/acl/permission_name.h"

namespace fw {
namespace {

using Names = std::initializer_list<std::string_view>;

// What a manifest catalogues: the commands its default set allows, in the
// set's order, followed by the commands that only an explicit grant reaches.
struct ManifestCommands {
  // The key that grants name; command_key drops a leading "core:" when it forms the page command
  // key.
  std::string_view key;
  // Command names with underscores, in the order the default set will list their allow
  // permissions.
  Names default_commands;
  // Commands that get a permission pair but stay out of the default set; most rows leave this
  // empty.
  Names other_commands;
};

// The data of the command sets. Everything else (permission pairs, default
// set members) follows from it by the naming rule.
const ManifestCommands kManifests[] = {
    {"core:app",
     {"version", "name", "framework_version", "identifier", "bundle_type", "register_listener",
      "remove_listener", "supports_multiple_windows"},
     {"app_hide", "app_show", "default_window_icon", "fetch_data_store_identifiers",
      "remove_data_store", "set_app_theme", "set_dock_visibility"}},
    {"core:event", {"listen", "unlisten", "emit", "emit_to"}, {}},
    {"core:image", {"new", "from_bytes", "from_path", "rgba", "size"}, {}},
    {"core:menu",
     {"new",
      "append",
      "prepend",
      "insert",
      "remove",
      "remove_at",
      "items",
      "get",
      "popup",
      "create_default",
      "set_as_app_menu",
      "set_as_window_menu",
      "text",
      "set_text",
      "is_enabled",
      "set_enabled",
      "set_accelerator",
      "set_as_windows_menu_for_nsapp",
      "set_as_help_menu_for_nsapp",
      "is_checked",
      "set_checked",
      "set_icon"},
     {}},
    {"core:path",
     {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename",
      "is_absolute"},
     {}},
    {"core:resources", {"close"}, {}},
    {"core:tray",
     {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title",
      "set_visible", "set_temp_dir_path", "set_icon_as_template", "set_icon_with_as_template",
      "set_show_menu_on_left_click"},
     {}},
    {"core:webview",
     {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"},
     {"clear_all_browsing_data", "create_webview", "create_webview_window", "print", "reparent",
      "set_webview_auto_resize", "set_webview_background_color", "set_webview_focus",
      "set_webview_position", "set_webview_size", "set_webview_zoom", "webview_close",
      "webview_hide", "webview_show"}},
    {"core:window",
     {"get_all_windows",    "scale_factor",
      "inner_position",     "outer_position",
      "inner_size",         "outer_size",
      "is_fullscreen",      "is_minimized",
      "is_maximized",       "is_focused",
      "is_decorated",       "is_resizable",
      "is_maximizable",     "is_minimizable",
      "is_closable",        "is_visible",
      "is_enabled",         "title",
      "current_monitor",    "primary_monitor",
      "monitor_from_point", "available_monitors",
      "cursor_position",    "theme",
      "is_always_on_top",   "activity_name",
      "scene_identifier",   "internal_toggle_maximize"},
     {"close",
      "minimize",
      "maximize",
      "unmaximize",
      "toggle_maximize",
      "start_dragging",
      "set_fullscreen",
      "center",
      "create",
      "destroy",
      "hide",
      "request_user_attention",
      "set_always_on_bottom",
      "set_always_on_top",
      "set_background_color",
      "set_badge_count",
      "set_badge_label",
      "set_closable",
      "set_content_protected",
      "set_cursor_grab",
      "set_cursor_icon",
      "set_cursor_position",
      "set_cursor_visible",
      "set_decorations",
      "set_effects",
      "set_enabled",
      "set_focus",
      "set_focusable",
      "set_icon",
      "set_ignore_cursor_events",
      "set_max_size",
      "set_maximizable",
      "set_min_size",
      "set_minimizable",
      "set_overlay_icon",
      "set_position",
      "set_progress_bar",
      "set_resizable",
      "set_shadow",
      "set_simple_fullscreen",
      "set_size",
      "set_size_constraints",
      "set_skip_taskbar",
      "set_theme",
      "set_title",
      "set_title_bar_style",
      "set_visible_on_all_workspaces",
      "show",
      "start_resize_dragging",
      "unminimize"}},
    {"notification",
     {"is_permission_granted", "request_permission", "notify", "register_action_types",
      "register_listener", "cancel", "get_pending", "remove_active", "get_active",
      "check_permissions", "show", "batch", "list_channels", "delete_channel", "create_channel",
      "permission_state"},
     {}},
    {"shell", {"open"}, {"execute", "kill", "spawn", "stdin_write"}},
    {"updater", {"check", "download", "install", "download_and_install"}, {}},
};

// The "core" manifest catalogues nothing itself; its default set gathers the
// default sets of the built-in command sets, in this order.
constexpr std::string_view kCoreDefaultMembers[] = {
    "core:path:default",      "core:event:default", "core:window:default",
    "core:webview:default",   "core:app:default",   "core:image:default",
    "core:resources:default", "core:menu:default",  "core:tray:default",
};

// The allow permission lists the command only in commands_allow and the deny permission only in
// commands_deny, so granting "shell:deny-kill" adds a deny entry for "plugin:shell|kill". Because
// of insert_or_assign, a command listed twice leaves one pair and raises no error.
void add_permission_pair(Manifest& manifest, std::string_view command) {
  Permission allow;
  allow.identifier = allow_permission_id(command);
  allow.commands_allow.emplace_back(command);
  Permission deny;
  deny.identifier = deny_permission_id(command);
  deny.commands_deny.emplace_back(command);
  manifest.permissions.insert_or_assign(allow.identifier, std::move(allow));
  manifest.permissions.insert_or_assign(deny.identifier, std::move(deny));
}

// For the shell row, with "open" as its default command and execute, kill, spawn and stdin_write
// as the others, the default set holds only "allow-open", while the permissions map holds ten
// entries: an allow and a deny for each of the five commands. The set's members carry no colon, so
// the resolver looks them up in this same manifest.
Manifest build_manifest(const ManifestCommands& commands) {
  Manifest manifest;
  manifest.default_set.identifier = std::string(kDefaultSetIdentifier);
  for (const auto command : commands.default_commands) {
    manifest.default_set.permissions.push_back(allow_permission_id(command));
    add_permission_pair(manifest, command);
  }
  for (const auto command : commands.other_commands) add_permission_pair(manifest, command);
  return manifest;
}

// The core manifest's permissions map stays empty, so a grant such as "core:allow-close" fails in
// the resolver as an unknown permission. Only "core:default" resolves, through its qualified
// members, each of which points at another manifest's default set.
Manifest build_core_manifest() {
  Manifest manifest;
  manifest.default_set.identifier = std::string(kDefaultSetIdentifier);
  for (const auto member : kCoreDefaultMembers) {
    manifest.default_set.permissions.emplace_back(member);
  }
  return manifest;
}

}  // namespace

// The table keys are all distinct and none is "core", so no emplace finds its key already taken
// and every row ends up in the catalogue.
Catalogue builtin_catalogue() {
  Catalogue catalogue;
  catalogue.emplace("core", build_core_manifest());
  for (const auto& commands : kManifests) {
    catalogue.emplace(std::string(commands.key), build_manifest(commands));
  }
  return catalogue;
}

}  // namespace fw
