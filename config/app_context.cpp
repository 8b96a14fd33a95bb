/*
 * Assembles the framework context the app is built from: the compiled-in configuration and package
 * information, the Brotli-compressed splash page as the only embedded asset, a default window icon
 * from generated RGBA bytes, and the access policy. The policy is resolved against the built-in
 * catalogue using the command names passed in, so the caller's command table decides which own
 * commands it grants.
 */
#include "config/app_context.h"

#include "config/access_policy.h"
#include "config/app_configuration.h"
#include "framework/acl/builtin_catalogue.h"

namespace velmorika::generated {
extern const std::uint8_t splash_index_html_br[];
extern const std::size_t splash_index_html_br_size;
// 4096 bytes is 32 × 32 pixels × 4 RGBA bytes, the size the Image below is given.
extern const std::uint8_t default_window_icon_rgba[4096];
}  // namespace velmorika::generated

namespace velmorika {

// The page is served at "/index.html", the path the main window's "index.html" URL is looked up
// under.
fw::BrotliAssets::Map embedded_assets() {
  return {{"/index.html", std::span<const std::uint8_t>(generated::splash_index_html_br,
                                                        generated::splash_index_html_br_size)}};
}

std::span<const std::uint8_t> default_window_icon_rgba() {
  return std::span<const std::uint8_t>(generated::default_window_icon_rgba, 4096);
}

// The assets map is moved into a shared BrotliAssets, so each caller gets its own copy.
fw::Context build_app_context(fw::BrotliAssets::Map assets,
                              std::span<const std::string_view> own_commands) {
  fw::Context context;
  context.config = app_configuration();
  context.assets = std::make_shared<fw::BrotliAssets>(std::move(assets));
  context.default_window_icon = fw::Image{default_window_icon_rgba(), 32, 32};
  context.package_info = package_information();
  // The own commands the policy grants are exactly the ones the table serves.
  context.access = std::make_shared<const fw::ResolvedAccess>(
      resolve_access_policy(fw::builtin_catalogue(), own_commands));
  return context;
}

}  // namespace velmorika
