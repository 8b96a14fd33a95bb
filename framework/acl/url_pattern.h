#pragma once
// A remote-page URL pattern parsed from a constructor string such as
// "http://localhost:*" or "https://*.example.com/pos/*". The components follow
// the URL Pattern standard's syntax for literal text, "*" and ":name"; a
// pattern here is always absolute and names no user or password.
//
// Widening after parsing: a search or hash that is absent or empty and a
// pathname that is absent, empty or "/" become "*", so a pattern that names
// only scheme, host and port admits every page of that origin. An absent port
// stays empty: it matches only the scheme's default port.
#include <string>
#include <string_view>

#include "framework/acl/component_pattern.h"
#include "framework/result.h"

namespace fw {

// The parts of a page URL a pattern looks at, as the URL parser gives them
// (search and hash without their leading "?" and "#").
struct UrlParts {
  std::string_view scheme;
  std::string_view hostname;
  std::string_view port;
  std::string_view pathname;
  std::string_view search;
  std::string_view hash;
};

class UrlPattern {
 public:
  static Result<UrlPattern> parse(std::string_view constructor_string);

  bool matches(const UrlParts& url) const;

  // The constructor string as given.
  const std::string& source() const { return source_; }
  const ComponentPattern& protocol() const { return protocol_; }
  const ComponentPattern& hostname() const { return hostname_; }
  const ComponentPattern& port() const { return port_; }
  const ComponentPattern& pathname() const { return pathname_; }
  const ComponentPattern& search() const { return search_; }
  const ComponentPattern& hash() const { return hash_; }

 private:
  std::string source_;
  ComponentPattern protocol_;
  ComponentPattern hostname_;
  ComponentPattern port_;
  ComponentPattern pathname_;
  ComponentPattern search_;
  ComponentPattern hash_;
};

}  // namespace fw
