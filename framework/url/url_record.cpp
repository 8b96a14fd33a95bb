/*
 * Holds the per-scheme facts shared by the parser and the getters, which are special schemes and
 * default ports. It also rebuilds a URL string from a record's fields in order: scheme, authority,
 * path, query, fragment.
 */
#include "framework/url/url_record.h"

namespace fw::url_detail {

bool is_special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
         scheme == "ftp" || scheme == "file";
}

// "file" and every non-special scheme get nullopt here, so no port of theirs ever equals a default
// and none is dropped.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

bool UrlRecord::is_special() const { return is_special_scheme(scheme); }

std::string UrlRecord::serialize_path() const {
  // An opaque path is emitted as it is; a segment list gets "/" before each segment, so ["a", ""]
  // gives "/a/".
  if (opaque_path) return opaque;
  std::string out;
  for (const auto& segment : path) {
    out.push_back('/');
    out += segment;
  }
  return out;
}

std::string UrlRecord::serialize(bool exclude_fragment) const {
  std::string out = scheme + ":";
  if (host) {
    out += "//";
    if (includes_credentials()) {
      out += username;
      if (!password.empty()) out += ":" + password;
      out.push_back('@');
    }
    out += *host;
    if (port) out += ":" + std::to_string(*port);
  } else if (!opaque_path && path.size() > 1 && path.front().empty()) {
    // Keeps "web+demo:/.//not-a-host/" from reading back as having a host.
    out += "/.";
  }
  out += serialize_path();
  if (query) out += "?" + *query;
  if (!exclude_fragment && fragment) out += "#" + *fragment;
  return out;
}

}  // namespace fw::url_detail
