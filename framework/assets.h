#pragma once
// Embedded web content: a read-only map from request path ("/index.html") to
// Brotli-compressed bytes, decompressed on every request.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

// The custom URI scheme and host on which embedded assets are served; a page
// there has the URL "appasset://localhost/<path>".
inline constexpr std::string_view asset_scheme = "appasset";
inline constexpr std::string_view asset_host = "localhost";

class AssetProvider {
 public:
  virtual ~AssetProvider() = default;
  // The decompressed bytes for a key with its leading slash, or nothing.
  virtual std::optional<std::vector<std::uint8_t>> get(std::string_view key) const = 0;
};

class BrotliAssets final : public AssetProvider {
 public:
  using Map = std::map<std::string, std::span<const std::uint8_t>, std::less<>>;
  explicit BrotliAssets(Map compressed) : compressed_(std::move(compressed)) {}
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override;

 private:
  Map compressed_;
};

struct ResolvedAsset {
  std::string key;
  std::vector<std::uint8_t> bytes;
  std::string mime_type;
};

// Resolves a request path under the asset origin: the path itself, then
// path + ".html", then path + "/index.html", then "index.html". An empty path
// counts as "index.html".
std::optional<ResolvedAsset> resolve_asset(const AssetProvider& assets, std::string_view path);

std::string mime_type_for(std::string_view key);

}  // namespace fw
