/*
 * Serves embedded assets. BrotliAssets::get decompresses one stored entry on each call,
 * mime_type_for picks a content type from the key's extension, and resolve_asset tries fallback
 * keys in order, returning the first that decodes together with its type.
 */
#include "framework/assets.h"

#include <brotli/decode.h>

namespace fw {

std::optional<std::vector<std::uint8_t>> BrotliAssets::get(std::string_view key) const {
  auto it = compressed_.find(key);
  if (it == compressed_.end()) return std::nullopt;
  // A fresh decoder is made on each call; when one cannot be created, the asset counts as missing.
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return std::nullopt;
  std::vector<std::uint8_t> out;
  const std::uint8_t* next_in = it->second.data();
  size_t available_in = it->second.size();
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  std::uint8_t buffer[16384];
  // Drains output in 16 KiB chunks. Each pass appends only the bytes written, buffer up to
  // next_out, and loops while the decoder reports its output space full.
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    std::uint8_t* next_out = buffer;
    size_t available_out = sizeof buffer;
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out,
                                           &next_out, nullptr);
    out.insert(out.end(), buffer, next_out);
  }
  BrotliDecoderDestroyInstance(state);
  // Truncated or corrupt data gives nothing rather than partial bytes.
  if (result != BROTLI_DECODER_RESULT_SUCCESS) return std::nullopt;
  return out;
}

std::string mime_type_for(std::string_view key) {
  // The extension follows the last dot and is compared case-sensitively, so "a.tar.gz" gives "gz"
  // and "INDEX.HTML" gets application/octet-stream.
  auto dot = key.rfind('.');
  std::string_view ext = dot == std::string_view::npos ? "" : key.substr(dot + 1);
  if (ext == "html" || ext == "htm") return "text/html";
  if (ext == "js" || ext == "mjs") return "text/javascript";
  if (ext == "css") return "text/css";
  if (ext == "json") return "application/json";
  if (ext == "svg") return "image/svg+xml";
  if (ext == "png") return "image/png";
  if (ext == "ico") return "image/vnd.microsoft.icon";
  return "application/octet-stream";
}

std::optional<ResolvedAsset> resolve_asset(const AssetProvider& assets, std::string_view path) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  std::string base = path.empty() ? std::string("index.html") : std::string(path);
  const std::string candidates[] = {"/" + base, "/" + base + ".html", "/" + base + "/index.html",
                                    "/index.html"};
  // For "pos" the keys are tried in the order "/pos", "/pos.html", "/pos/index.html",
  // "/index.html", so an unknown path falls back to the index page. A key whose data fails to
  // decode is passed over too.
  for (const auto& key : candidates) {
    if (auto bytes = assets.get(key)) return ResolvedAsset{key, std::move(*bytes), mime_type_for(key)};
  }
  return std::nullopt;
}

}  // namespace fw
