// The shell's capability resolved against the framework's catalogue, and the
// resolver's handling of broken grants.
#include "config/access_policy.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "framework/acl/builtin_catalogue.h"
#include "framework/acl/resolver.h"
#include "src/lib/command_table.h"

namespace {

// The shell's own command table.
constexpr const auto& kOwnCommands = velmorika::kCommandNames;

// One plugin and the command names it grants; each name becomes a key of the form
// plugin:<name>|<command>.
struct Group {
  const char* name;
  std::vector<const char*> commands;
};

// The framework commands the POS page may call, by group.
const Group kGrantedFrameworkCommands[] = {
    {"app",
     {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
      "supports_multiple_windows", "version", "framework_version"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu",
     {"append",
      "create_default",
      "get",
      "insert",
      "is_checked",
      "is_enabled",
      "items",
      "new",
      "popup",
      "prepend",
      "remove",
      "remove_at",
      "set_accelerator",
      "set_as_app_menu",
      "set_as_help_menu_for_nsapp",
      "set_as_window_menu",
      "set_as_windows_menu_for_nsapp",
      "set_checked",
      "set_enabled",
      "set_icon",
      "set_text",
      "text"}},
    {"notification",
     {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active",
      "get_pending", "is_permission_granted", "list_channels", "notify", "permission_state",
      "register_action_types", "register_listener", "remove_active", "request_permission", "show"}},
    {"path",
     {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
      "resolve_directory"}},
    {"resources", {"close"}},
    {"shell", {"open"}},
    {"tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
      "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
      "set_title", "set_tooltip", "set_visible"}},
    {"updater", {"check", "download", "download_and_install", "install"}},
    {"webview",
     {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window",
     {"activity_name",
      "available_monitors",
      "close",
      "current_monitor",
      "cursor_position",
      "get_all_windows",
      "inner_position",
      "inner_size",
      "internal_toggle_maximize",
      "is_always_on_top",
      "is_closable",
      "is_decorated",
      "is_enabled",
      "is_focused",
      "is_fullscreen",
      "is_maximizable",
      "is_maximized",
      "is_minimizable",
      "is_minimized",
      "is_resizable",
      "is_visible",
      "maximize",
      "minimize",
      "monitor_from_point",
      "outer_position",
      "outer_size",
      "primary_monitor",
      "scale_factor",
      "scene_identifier",
      "set_fullscreen",
      "start_dragging",
      "theme",
      "title",
      "toggle_maximize",
      "unmaximize"}},
};

// Commands granted by two separate permissions, which therefore carry two sets of context entries
// instead of one.
const std::set<std::string> kGrantedTwice = {
    "plugin:updater|check", "plugin:updater|download_and_install", "plugin:window|is_fullscreen",
    "plugin:window|is_maximized"};

// Builds the full expected key set: every framework command with the resolver's plugin prefix,
// plus the shell's own command names unchanged.
std::set<std::string> expected_keys() {
  std::set<std::string> keys;
  for (const auto& group : kGrantedFrameworkCommands) {
    for (const auto* command : group.commands) {
      keys.insert(std::string("plugin:") + group.name + "|" + command);
    }
  }
  // Own commands become keys as they are, with no plugin prefix.
  for (const auto command : kOwnCommands) keys.emplace(command);
  return keys;
}

class AccessPolicyResolution : public ::testing::Test {
 protected:
  fw::Catalogue catalogue_ = fw::builtin_catalogue();
  // The policy is resolved when the fixture is built, from the catalogue copy just above it,
  // before any test body runs.
  fw::ResolvedAccess access_ = velmorika::resolve_access_policy(catalogue_, kOwnCommands);
};

TEST_F(AccessPolicyResolution, GrantsExactlyTheExpectedCommandsAndDeniesNone) {
  const auto expected = expected_keys();
  // A name listed twice in the groups would collapse in the set and lower this count.
  ASSERT_EQ(expected.size(), 141u);  // 120 framework commands + 21 own
  std::set<std::string> keys;
  // Only the keys are compared here; the entries under each key are checked in the next test.
  for (const auto& [key, entries] : access_.allowed) keys.insert(key);
  EXPECT_EQ(keys, expected);
  EXPECT_TRUE(access_.denied.empty());

  std::size_t window = 0;
  // starts_with yields a bool, which adds 0 or 1 to the count.
  for (const auto& key : keys) window += key.starts_with("plugin:window|");
  EXPECT_EQ(window, 35u);
}

TEST_F(AccessPolicyResolution, EachGrantAddsOneEntryPerContextForMainOnly) {
  for (const auto& [key, entries] : access_.allowed) {
    SCOPED_TRACE(key);
    // A key in kGrantedTwice has its three context entries twice: six for plugin:updater|check,
    // three for plugin:app|version.
    const std::size_t grants = kGrantedTwice.contains(key) ? 2 : 1;
    ASSERT_EQ(entries.size(), 3 * grants);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const auto& entry = entries[i];
      EXPECT_EQ(entry.windows, std::vector<std::string>{"main"});
      EXPECT_TRUE(entry.webviews.empty());
      EXPECT_FALSE(entry.scope_id.has_value());
      // Contexts in the capability's order, repeated per grant.
      EXPECT_EQ(entry.context.index(), i % 3);
    }
    // The third context of the first grant is the localhost pattern; its source text keeps the
    // port wildcard as written.
    EXPECT_EQ(std::get<fw::RemoteUrl>(entries[2].context).pattern.source(), "http://localhost:*");
  }
}

TEST_F(AccessPolicyResolution, UngrantedCatalogueCommandsAreAbsent) {
  // Catalogued commands that the capability must not reach, among them process execution in shell
  // and show, hide and set_focus in window.
  for (const char* key :
       {"plugin:shell|execute", "plugin:shell|spawn", "plugin:shell|kill",
        "plugin:shell|stdin_write", "plugin:window|set_title", "plugin:window|unminimize",
        "plugin:window|set_focus", "plugin:window|show", "plugin:window|hide",
        "plugin:webview|create_webview_window", "plugin:app|app_hide"}) {
    EXPECT_FALSE(access_.allowed.contains(std::string_view(key))) << key;
  }
  // None of the own commands is catalogued, so no grant can reach one.
  for (const auto& [manifest_key, manifest] : catalogue_) {
    for (const auto& [id, permission] : manifest.permissions) {
      for (const auto own : kOwnCommands) {
        EXPECT_NE(permission.commands_allow, std::vector<std::string>{std::string(own)});
      }
    }
  }
}

// A minimal capability for the main window and local content with the given permissions, so the
// resolver can be tested without the shell's policy.
fw::Capability capability_granting(std::vector<std::string> permissions) {
  fw::Capability capability;
  capability.identifier = "test";
  capability.windows = {"main"};
  capability.contexts = {fw::LocalContext{}};
  capability.permissions = std::move(permissions);
  return capability;
}

fw::Result<fw::ResolvedAccess> resolve(const fw::Catalogue& catalogue,
                                       std::vector<std::string> permissions) {
  const fw::Capability capabilities[] = {capability_granting(std::move(permissions))};
  return fw::resolve_capabilities(catalogue, capabilities);
}

// The same local identifier means a different command in each manifest.
TEST(AclResolver, MembersWithoutColonStayInTheirManifest) {
  // core:resources:default and core:window:allow-close each reach a command named close, and the
  // manifest that holds the permission decides which plugin prefix the key gets.
  const auto catalogue = fw::builtin_catalogue();
  const auto resources = resolve(catalogue, {"core:resources:default"});
  ASSERT_TRUE(resources);
  EXPECT_TRUE(resources->allowed.contains(std::string_view("plugin:resources|close")));
  EXPECT_FALSE(resources->allowed.contains(std::string_view("plugin:window|close")));

  const auto window = resolve(catalogue, {"core:window:allow-close"});
  ASSERT_TRUE(window);
  // allow-close grants its single command and nothing else from the window manifest.
  EXPECT_EQ(window->allowed.size(), 1u);
  EXPECT_TRUE(window->allowed.contains(std::string_view("plugin:window|close")));
}

TEST(AclResolver, DenyPermissionsFillTheDeniedList) {
  // A deny permission fills denied and leaves allowed empty.
  const auto resolved = resolve(fw::builtin_catalogue(), {"shell:deny-execute"});
  ASSERT_TRUE(resolved);
  EXPECT_TRUE(resolved->allowed.empty());
  ASSERT_TRUE(resolved->denied.contains(std::string_view("plugin:shell|execute")));
}

TEST(AclResolver, BrokenGrantsAreErrors) {
  auto catalogue = fw::builtin_catalogue();
  // A set that contains itself, through another manifest.
  catalogue["loop:a"].default_set = {"default", "", {"loop:b:default"}};
  catalogue["loop:b"].default_set = {"default", "", {"loop:a:default"}};
  struct Case {
    const char* grant;
    const char* error_part;
  };
  // Each grant is resolved on its own and must fail with an error whose text contains error_part.
  // An unknown permission, an unknown manifest, a name without a manifest and a cycle each have a
  // distinct message.
  const Case cases[] = {
      {"core:allow-close", "unknown permission allow-close in manifest core"},
      {"nowhere:default", "unknown permission manifest nowhere"},
      {"allow-close", "names no manifest"},
      {"shell:allow-teleport", "unknown permission allow-teleport"},
      {"loop:a:default", "contains itself"},
  };
  for (const auto& c : cases) {
    const auto resolved = resolve(catalogue, {c.grant});
    ASSERT_FALSE(resolved) << c.grant;
    // The full error text is printed when the expected part is missing.
    EXPECT_NE(resolved.error().find(c.error_part), std::string::npos) << resolved.error();
  }
}

}  // namespace
