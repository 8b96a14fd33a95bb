#include "config/access_policy.h"

#include <string>

#include "framework/acl/resolver.h"
#include "framework/acl/url_pattern.h"
#include "framework/panic.h"

namespace velmorika {
namespace {

// Framework permissions the POS page needs: the default sets, and the window
// operations the bridge script falls back to when an own window command fails.
constexpr std::string_view kGrants[] = {
    "core:default",
    "core:window:allow-close",
    "core:window:allow-minimize",
    "core:window:allow-maximize",
    "core:window:allow-unmaximize",
    "core:window:allow-toggle-maximize",
    "core:window:allow-start-dragging",
    "core:window:allow-set-fullscreen",
    "core:window:allow-is-fullscreen",
    "core:window:allow-is-maximized",
    "notification:default",
    "shell:default",
    "updater:default",
    "updater:allow-check",
    "updater:allow-download-and-install",
};

// Any plain-HTTP page on localhost, for a POS served from the developer's
// machine on whatever port.
constexpr std::string_view kLocalDevelopmentPages = "http://localhost:*";

fw::UrlPattern url_pattern_or_panic(std::string_view source) {
  auto pattern = fw::UrlPattern::parse(source);
  if (!pattern) fw::panic("access policy: " + pattern.error());
  return std::move(*pattern);
}

}  // namespace

fw::Capability main_capability(std::span<const std::string_view> own_commands) {
  fw::Capability capability{
      .identifier = "main_capability",
      .description = "Pages of the main window: the splash page, the POS and local development",
      .windows = {"main"},
      .webviews = {},
      .contexts = {fw::LocalContext{}, fw::DynamicRemoteOrigin{},
                   fw::RemoteUrl{url_pattern_or_panic(kLocalDevelopmentPages)}},
      .permissions = {std::begin(kGrants), std::end(kGrants)},
      .commands = {own_commands.begin(), own_commands.end()},
  };
  return capability;
}

fw::ResolvedAccess resolve_access_policy(const fw::Catalogue& catalogue,
                                         std::span<const std::string_view> own_commands) {
  const fw::Capability capabilities[] = {main_capability(own_commands)};
  auto resolved = fw::resolve_capabilities(catalogue, capabilities);
  if (!resolved) fw::panic("access policy: " + resolved.error());
  return std::move(*resolved);
}

}  // namespace velmorika
