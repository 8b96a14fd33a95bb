// The framework's permission catalogue: shape, naming rule and identifiers.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "framework/acl/builtin_catalogue.h"
#include "framework/acl/permission_name.h"

namespace {

// One expected row of the catalogue: the manifest key, how many commands it covers and how many
// entries its default set lists.
struct ManifestShape {
  const char* key;
  std::size_t commands;
  std::size_t default_members;
};

// Commands per manifest and default-set sizes, in catalogue order.
const ManifestShape kShapes[] = {
    {"core", 0, 9},           {"core:app", 15, 8},      {"core:event", 4, 4},
    {"core:image", 5, 5},     {"core:menu", 22, 22},    {"core:path", 8, 8},
    {"core:resources", 1, 1}, {"core:tray", 12, 12},    {"core:webview", 18, 4},
    {"core:window", 78, 28},  {"notification", 16, 16}, {"shell", 5, 1},
    {"updater", 4, 4},
};

// Iteration order must equal the order of kShapes, whose keys ascend by byte value, so a prefix
// such as "core" sorts before "core:app".
TEST(AclCatalogue, HasThirteenManifestsInByteOrderWithTheirSizes) {
  const auto catalogue = fw::builtin_catalogue();
  ASSERT_EQ(catalogue.size(), std::size(kShapes));
  std::size_t i = 0;
  std::size_t permissions = 0;
  // The running index i pairs each catalogue entry with the kShapes row at the same position, so
  // an extra, missing or reordered manifest shows up as a key mismatch.
  for (const auto& [key, manifest] : catalogue) {
    SCOPED_TRACE(key);
    EXPECT_EQ(key, kShapes[i].key);
    // Each command yields one allow and one deny permission, so "core:window" with 78 commands
    // must hold 156 permissions.
    EXPECT_EQ(manifest.permissions.size(), 2 * kShapes[i].commands);
    EXPECT_EQ(manifest.default_set.identifier, "default");
    EXPECT_EQ(manifest.default_set.description, "");
    EXPECT_EQ(manifest.default_set.permissions.size(), kShapes[i].default_members);
    EXPECT_TRUE(manifest.permission_sets.empty());
    EXPECT_FALSE(manifest.global_scope_schema.has_value());
    permissions += manifest.permissions.size();
    ++i;
  }
  // The command counts in kShapes add up to 188, and twice that is 376.
  EXPECT_EQ(permissions, 376u);
}

// Every permission is one of an allow/deny pair for one command, named by
// the rule, and carries nothing else.
TEST(AclCatalogue, EveryPermissionFollowsTheNamingRule) {
  for (const auto& [key, manifest] : fw::builtin_catalogue()) {
    for (const auto& [id, permission] : manifest.permissions) {
      SCOPED_TRACE(key + " " + id);
      EXPECT_EQ(permission.identifier, id);
      // The prefix alone decides which command list must hold the single command and which must
      // stay empty.
      const bool allow = id.starts_with("allow-");
      const auto& commands = allow ? permission.commands_allow : permission.commands_deny;
      const auto& others = allow ? permission.commands_deny : permission.commands_allow;
      ASSERT_EQ(commands.size(), 1u);
      EXPECT_TRUE(others.empty());
      EXPECT_EQ(id,
                allow ? fw::allow_permission_id(commands[0]) : fw::deny_permission_id(commands[0]));
      // The opposite-kind identifier for the same command must also be present, so permissions
      // come in complete pairs.
      const auto twin =
          allow ? fw::deny_permission_id(commands[0]) : fw::allow_permission_id(commands[0]);
      EXPECT_TRUE(manifest.permissions.contains(twin));
      EXPECT_FALSE(permission.description || permission.platforms || permission.version);
      EXPECT_TRUE(permission.scope_allow.empty() && permission.scope_deny.empty());
    }
    // Default-set members outside "core" are allow permissions of the manifest.
    if (key == "core") continue;
    // The "core" default set, skipped above, lists other manifests' default sets such as
    // "core:window:default" rather than permissions of its own, which it has none of.
    for (const auto& member : manifest.default_set.permissions) {
      EXPECT_TRUE(member.starts_with("allow-")) << member;
      EXPECT_TRUE(manifest.permissions.contains(member)) << key << " " << member;
    }
  }
}

TEST(AclCatalogue, NamingRuleExamples) {
  const auto catalogue = fw::builtin_catalogue();
  const auto& window = catalogue.at("core:window");
  // Underscores in a command name become hyphens after the prefix: "toggle_maximize" gives
  // "allow-toggle-maximize" and "start_dragging" gives "deny-start-dragging".
  EXPECT_EQ(window.permissions.at("allow-toggle-maximize").commands_allow,
            std::vector<std::string>{"toggle_maximize"});
  EXPECT_EQ(window.permissions.at("deny-start-dragging").commands_deny,
            std::vector<std::string>{"start_dragging"});
  EXPECT_EQ(catalogue.at("core:resources").default_set.permissions,
            std::vector<std::string>{"allow-close"});
  EXPECT_EQ(catalogue.at("core").default_set.permissions,
            (std::vector<std::string>{
                "core:path:default", "core:event:default", "core:window:default",
                "core:webview:default", "core:app:default", "core:image:default",
                "core:resources:default", "core:menu:default", "core:tray:default"}));
  EXPECT_TRUE(catalogue.at("core").permissions.empty());
}

TEST(AclPermissionName, CommandKeysAndIdentifierSplit) {
  // A leading "core:" is dropped and the rest sits between "plugin:" and "|": "core:window" with
  // "close" gives "plugin:window|close", while "shell" is kept as it is.
  EXPECT_EQ(fw::command_key("core:window", "close"), "plugin:window|close");
  EXPECT_EQ(fw::command_key("shell", "open"), "plugin:shell|open");
  EXPECT_EQ(fw::command_key("updater", "download_and_install"),
            "plugin:updater|download_and_install");

  struct Case {
    const char* identifier;
    const char* manifest;
    const char* local;
  };
  // An identifier with no colon at all has an empty manifest key and is wholly local.
  const Case cases[] = {
      {"core:window:default", "core:window", "default"},  // last colon, not the first
      {"core:default", "core", "default"},
      {"updater:allow-check", "updater", "allow-check"},
      {"allow-close", "", "allow-close"},
  };
  for (const auto& c : cases) {
    const auto split = fw::split_identifier(c.identifier);
    EXPECT_EQ(split.manifest_key, c.manifest) << c.identifier;
    EXPECT_EQ(split.local_identifier, c.local) << c.identifier;
  }
}

}  // namespace
