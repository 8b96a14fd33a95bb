#pragma once
// What the access check counts as the framework's own (local) content.
#include <string>
#include <string_view>

namespace fw {

// Embedded assets are served on this custom scheme and host, so the splash
// page is appasset://localhost/index.html.
inline constexpr std::string_view kAssetScheme = "appasset";
inline constexpr std::string_view kAssetHost = "localhost";

struct LocalOrigin {
  std::string scheme;
  std::string host;
  std::string port;  // empty: none, or the scheme's default
};

struct LocalContent {
  // A page with this scheme and host is local, whatever its port.
  LocalOrigin assets;
  // The application's front-end URL: a page on its exact origin is local.
  LocalOrigin frontend;
};

// The front end is the embedded asset folder itself.
inline LocalContent embedded_local_content() {
  const LocalOrigin assets{std::string(kAssetScheme), std::string(kAssetHost), ""};
  return {assets, assets};
}

}  // namespace fw
