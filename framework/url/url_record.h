#pragma once
// The parts of a parsed URL, as the parser fills them in. Host and path
// segments are already in serialised (percent-encoded, ASCII) form.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fw::url_detail {

struct UrlRecord {
  std::string scheme;
  std::string username;
  std::string password;
  std::optional<std::string> host;
  std::optional<std::uint16_t> port;
  // Either a list of segments, or (for "mailto:x" and the like) one opaque
  // string that is never split or normalised.
  std::vector<std::string> path;
  bool opaque_path = false;
  std::string opaque;
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  bool is_special() const;
  bool includes_credentials() const { return !username.empty() || !password.empty(); }
  std::string serialize_path() const;
  std::string serialize(bool exclude_fragment = false) const;
};

bool is_special_scheme(std::string_view scheme);
std::optional<std::uint16_t> default_port(std::string_view scheme);

}  // namespace fw::url_detail
