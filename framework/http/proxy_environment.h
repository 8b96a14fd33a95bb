#pragma once
// The proxy settings a client takes from the environment, captured once so
// that a client's behaviour does not change under it and tests can inject
// their own values instead of touching the process environment.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace fw {

struct ProxyEnvironment {
  // Each field holds the lower-case variable when set and non-empty, else the
  // upper-case one (http_proxy/HTTP_PROXY, ...).
  std::optional<std::string> http_proxy;
  std::optional<std::string> https_proxy;
  std::optional<std::string> all_proxy;
  std::optional<std::string> no_proxy;

  using Lookup = std::function<std::optional<std::string>(const std::string& name)>;

  static ProxyEnvironment from_lookup(const Lookup& lookup);
  static ProxyEnvironment from_process();

  // The proxy for a URL of this (lower-case) scheme: the scheme's own
  // variable, else the catch-all one; none when neither is set.
  std::optional<std::string> proxy_for_scheme(std::string_view scheme) const;
};

}  // namespace fw
