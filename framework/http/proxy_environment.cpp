/*
 * Captures the four proxy variables through a lookup function, so either the process environment
 * or a test's own table can supply them, and picks the proxy for a URL's scheme.
 */
#include "framework/http/proxy_environment.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace fw {
namespace {

std::string upper(std::string text) {
  std::ranges::transform(text, text.begin(),
                         [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// Lower case first, as curl does; an empty value counts as unset.
std::optional<std::string> read_pair(const ProxyEnvironment::Lookup& lookup,
                                     const std::string& lower_name) {
  // For example, with http_proxy set but empty and HTTP_PROXY set, the result is HTTP_PROXY's
  // value, because an empty value is skipped.
  for (const std::string& name : {lower_name, upper(lower_name)}) {
    std::optional<std::string> value = lookup(name);
    if (value && !value->empty()) return value;
  }
  return std::nullopt;
}

}  // namespace

ProxyEnvironment ProxyEnvironment::from_lookup(const Lookup& lookup) {
  ProxyEnvironment env;
  env.http_proxy = read_pair(lookup, "http_proxy");
  env.https_proxy = read_pair(lookup, "https_proxy");
  env.all_proxy = read_pair(lookup, "all_proxy");
  env.no_proxy = read_pair(lookup, "no_proxy");
  return env;
}

ProxyEnvironment ProxyEnvironment::from_process() {
  return from_lookup([](const std::string& name) -> std::optional<std::string> {
    // getenv's pointer is copied into a string at once, so the result does not depend on later
    // changes to the environment.
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  });
}

std::optional<std::string> ProxyEnvironment::proxy_for_scheme(std::string_view scheme) const {
  if (scheme == "http" && http_proxy) return http_proxy;
  if (scheme == "https" && https_proxy) return https_proxy;
  // Any other scheme, or a scheme whose own variable is unset, falls back to all_proxy, which may
  // itself be none.
  return all_proxy;
}

}  // namespace fw
