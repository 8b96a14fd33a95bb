/*
 * Parses a URL pattern constructor string into six compiled component patterns and checks URL
 * parts against them. split_constructor_string cuts the text into scheme, hostname, optional port,
 * pathname, search and hash. It finds each boundary with find_unescaped, which skips
 * backslash-escaped characters and anything inside "[...]". canonicalize_and_widen then fills
 * every absent component, and parse compiles each one with ComponentPattern::compile. matches
 * needs all six components to match.
 */
#include "framework/acl/url_pattern.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <optional>

namespace fw {
namespace {

// The constructor string cut into its component texts; nullopt = absent.
struct ComponentTexts {
  std::string protocol;
  std::string hostname;
  std::optional<std::string> port;
  std::optional<std::string> pathname;
  std::optional<std::string> search;
  std::optional<std::string> hash;
};

// Characters that may start a group name after ':'. Digits are left out, so in "localhost:8080"
// the colon starts the port rather than a group.
bool is_name_start(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

std::string lowercase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Index of the first unescaped character of `stops` at or after `from`, outside
// "[...]" (an IPv6 host); npos when there is none.
std::size_t find_unescaped(std::string_view text, std::string_view stops, std::size_t from = 0) {
  bool in_brackets = false;
  for (std::size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') {
      // Steps over the escaped character, so "\:" or "\/" never counts as a stop.
      ++i;
    } else if (c == '[') {
      // Brackets do not nest: the first ']' ends the bracketed span.
      in_brackets = true;
    } else if (c == ']') {
      in_brackets = false;
    } else if (!in_brackets && stops.find(c) != std::string_view::npos) {
      return i;
    }
  }
  return std::string_view::npos;
}

// The colon that starts the port: a colon followed by a group name belongs to
// the hostname pattern (":sub.example.com").
std::size_t find_port_colon(std::string_view authority) {
  // Walks the unescaped colons in order. For ":sub.example.com:443" the first colon is followed by
  // 's' and is skipped; the second is followed by '4' and is taken. In "*.example.com:*", '*' is
  // not a name start, so that colon starts the port.
  for (std::size_t i = find_unescaped(authority, ":"); i != std::string_view::npos;
       i = find_unescaped(authority, ":", i + 1)) {
    // A colon at the very end also counts, so "host:" gives an empty port text.
    if (i + 1 == authority.size() || !is_name_start(authority[i + 1])) return i;
  }
  return std::string_view::npos;
}

Result<ComponentTexts> split_constructor_string(std::string_view source) {
  // Takes the first "://" with no escape handling. A text that starts with "://" has no scheme and
  // is refused.
  const auto scheme_end = source.find("://");
  if (scheme_end == std::string_view::npos || scheme_end == 0) {
    return error("URL pattern must be absolute (scheme://host...): " + std::string(source));
  }
  ComponentTexts texts;
  texts.protocol = lowercase(source.substr(0, scheme_end));
  std::string_view rest = source.substr(scheme_end + 3);

  const auto authority_end = std::min(find_unescaped(rest, "/?#"), rest.size());
  const std::string_view authority = rest.substr(0, authority_end);
  if (find_unescaped(authority, "@") != std::string_view::npos) {
    return error("URL pattern must not name a user: " + std::string(source));
  }
  const auto port_colon = find_port_colon(authority);
  // With no port colon, substr(0, npos) keeps the whole authority as the hostname.
  texts.hostname = lowercase(authority.substr(0, port_colon));
  if (texts.hostname.empty()) return error("URL pattern has no host: " + std::string(source));
  if (port_colon != std::string_view::npos) texts.port = authority.substr(port_colon + 1);
  // rest now starts at the '/', '?' or '#' that ended the authority, so the pathname keeps its
  // leading slash.
  rest.remove_prefix(authority_end);

  // The hash is cut off before the search, so a '?' after '#' stays in the hash: "/a#x?y" gives
  // hash "x?y" and pathname "/a".
  const auto hash_start = find_unescaped(rest, "#");
  if (hash_start != std::string_view::npos) {
    texts.hash = rest.substr(hash_start + 1);
    rest = rest.substr(0, hash_start);
  }
  const auto search_start = find_unescaped(rest, "?");
  if (search_start != std::string_view::npos) {
    texts.search = rest.substr(search_start + 1);
    rest = rest.substr(0, search_start);
  }
  if (!rest.empty()) texts.pathname = rest;
  return texts;
}

// Schemes not listed here have no default port.
std::string_view default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return "80";
  if (scheme == "https" || scheme == "wss") return "443";
  if (scheme == "ftp") return "21";
  return {};
}

void canonicalize_and_widen(ComponentTexts& texts) {
  if (!texts.port) {
    texts.port = "";
  } else if (!default_port(texts.protocol).empty() && *texts.port == default_port(texts.protocol)) {
    texts.port = "";
  }
  if (!texts.pathname || texts.pathname->empty() || *texts.pathname == "/") texts.pathname = "*";
  if (!texts.search || texts.search->empty()) texts.search = "*";
  if (!texts.hash || texts.hash->empty()) texts.hash = "*";
}

}  // namespace

Result<UrlPattern> UrlPattern::parse(std::string_view constructor_string) {
  // The first failure from splitting or compiling is returned as it stands.
  auto texts = TRY(split_constructor_string(constructor_string));
  canonicalize_and_widen(texts);

  UrlPattern pattern;
  // Keeps the text as given, not the lowercased scheme and host.
  pattern.source_ = std::string(constructor_string);
  struct Target {
    ComponentPattern* component;
    std::string_view text;
    std::optional<char> delimiter;
  };
  // Dereferencing port, pathname, search and hash is valid because canonicalize_and_widen set all
  // four. The hostname compiles with '.' as its delimiter and the pathname with '/'; the other
  // components compile with none.
  const Target targets[] = {
      {&pattern.protocol_, texts.protocol, std::nullopt},
      {&pattern.hostname_, texts.hostname, '.'},
      {&pattern.port_, *texts.port, std::nullopt},
      {&pattern.pathname_, *texts.pathname, '/'},
      {&pattern.search_, *texts.search, std::nullopt},
      {&pattern.hash_, *texts.hash, std::nullopt},
  };
  for (const auto& target : targets) {
    auto compiled = TRY(ComponentPattern::compile(target.text, target.delimiter));
    *target.component = std::move(compiled);
  }
  return pattern;
}

bool UrlPattern::matches(const UrlParts& url) const {
  // Short-circuits: the first component that fails to match ends the check.
  return protocol_.matches(url.scheme) && hostname_.matches(url.hostname) &&
         port_.matches(url.port) && pathname_.matches(url.pathname) &&
         search_.matches(url.search) && hash_.matches(url.hash);
}

}  // namespace fw
