#pragma once
// The calling page's URL as the access check reads it.
#include <optional>
#include <string>
#include <string_view>

#include "framework/acl/url_pattern.h"

namespace fw {

struct PageLocation {
  std::string scheme;    // lower case, no ":"
  std::string hostname;  // "[::1]" for IPv6; empty when the URL has no host
  std::string port;      // empty when absent or the scheme's default
  std::string pathname;
  std::string search;  // without "?"
  std::string hash;    // without "#"

  UrlParts parts() const { return {scheme, hostname, port, pathname, search, hash}; }
};

// Parsed by the WHATWG rules; nullopt when the text is no URL (an opaque
// "null" origin, for one), which leaves the page no context at all.
std::optional<PageLocation> parse_page_location(std::string_view url);

// Same scheme, host and port, on an origin that has a host.
bool same_origin(const PageLocation& a, const PageLocation& b);

}  // namespace fw
