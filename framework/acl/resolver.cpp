/*
 * Expands capabilities into the access list. Each capability gets its own CapabilityResolver,
 * which writes into the one shared ResolvedAccess. Every qualified grant is looked up in the
 * catalogue and permission sets are expanded recursively. Each allowed or denied command becomes
 * one entry per capability context under its page command key. The first capability that fails
 * ends the whole resolution, and nothing partial is returned.
 */
#include "framework/acl/resolver.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/acl/permission_name.h"

namespace fw {
namespace {

class CapabilityResolver {
 public:
  CapabilityResolver(const Catalogue& catalogue, const Capability& capability, ResolvedAccess& out)
      : catalogue_(catalogue), capability_(capability), out_(out) {}

  Status resolve() {
    for (const auto& grant : capability_.permissions) {
      const auto [manifest_key, local] = split_identifier(grant);
      if (manifest_key.empty()) {
        return error("permission " + grant + " names no manifest (expected manifest:identifier)");
      }
      TRY(resolve_identifier(manifest_key, local));
    }
    // The application's own commands are keyed by their bare names, which is the form check_access
    // looks them up under.
    for (const auto& command : capability_.commands) add_entries(out_.allowed, command);
    return {};
  }

 private:
  Status resolve_identifier(std::string_view manifest_key, std::string_view local) {
    const auto manifest = catalogue_.find(manifest_key);
    if (manifest == catalogue_.end()) {
      return error("unknown permission manifest " + std::string(manifest_key));
    }
    // A permission is looked up before any set, so a permission whose identifier is "default"
    // would be taken in place of the default set.
    if (const auto permission = manifest->second.permissions.find(local);
        permission != manifest->second.permissions.end()) {
      add_permission(manifest_key, permission->second);
      return {};
    }
    const PermissionSet* set = nullptr;
    if (local == kDefaultSetIdentifier) {
      set = &manifest->second.default_set;
    } else if (const auto named = manifest->second.permission_sets.find(local);
               named != manifest->second.permission_sets.end()) {
      set = &named->second;
    } else {
      return error("unknown permission " + std::string(local) + " in manifest " +
                   std::string(manifest_key));
    }
    return resolve_set(manifest_key, *set);
  }

  Status resolve_set(std::string_view manifest_key, const PermissionSet& set) {
    std::string qualified = std::string(manifest_key) + ":" + set.identifier;
    // open_sets_ holds only the sets currently being expanded. A cycle is refused, while a set
    // reached along two separate paths is expanded twice and adds duplicate entries.
    if (std::ranges::find(open_sets_, qualified) != open_sets_.end()) {
      return error("permission set " + qualified + " contains itself");
    }
    open_sets_.push_back(std::move(qualified));
    for (const auto& member : set.permissions) {
      const auto [member_manifest, local] = split_identifier(member);
      auto done =
          resolve_identifier(member_manifest.empty() ? manifest_key : member_manifest, local);
      if (!done) return done;
    }
    open_sets_.pop_back();
    return {};
  }

  void add_permission(std::string_view manifest_key, const Permission& permission) {
    for (const auto& command : permission.commands_allow) {
      add_entries(out_.allowed, command_key(manifest_key, command));
    }
    for (const auto& command : permission.commands_deny) {
      add_entries(out_.denied, command_key(manifest_key, command));
    }
  }

  void add_entries(CommandEntries& entries, const std::string& key) {
    // The key is created even when the capability lists no contexts. The key then holds an empty
    // list, which check_access finds but which never matches.
    auto& list = entries[key];
    for (const auto& context : capability_.contexts) {
      // Each entry copies the capability's label globs, and no scope is attached.
      list.push_back({context, capability_.windows, capability_.webviews, std::nullopt});
    }
  }

  const Catalogue& catalogue_;
  const Capability& capability_;
  ResolvedAccess& out_;
  std::vector<std::string> open_sets_;
};

}  // namespace

Result<ResolvedAccess> resolve_capabilities(const Catalogue& catalogue,
                                            std::span<const Capability> capabilities) {
  ResolvedAccess access;
  for (const auto& capability : capabilities) {
    if (auto done = CapabilityResolver(catalogue, capability, access).resolve(); !done) {
      return error("capability " + capability.identifier + ": " + done.error());
    }
  }
  return access;
}

}  // namespace fw
