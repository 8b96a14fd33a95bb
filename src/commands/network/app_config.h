#pragma once
// Shared state of the connectivity probe: where to probe, what the page was
// last told, how often to look, and the one HTTP client for it.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "framework/http/http_client.h"
#include "src/commands/network/network_status.h"

namespace velmorika {

// Used when VELMORIKA_HEALTH_URL is not set (or not valid UTF-8).
inline constexpr std::string_view kBuiltInHealthUrl =
    "https://velmorika.com/api/v1/health-diagnostics";

// The probe's client: 5 s to connect, 6 s in all, redirects followed (at
// most 10), Accept "*/*", no user agent, proxies from `proxies`,
// certificates verified. Empty when it cannot be built.
std::optional<fw::HttpClient> build_health_client(fw::ProxyEnvironment proxies);

// VELMORIKA_HEALTH_URL's value when it is set and valid UTF-8.
std::optional<std::string> explicit_health_url(const char* env_value);

class AppConfig {
 public:
  // Reads VELMORIKA_HEALTH_URL and the proxy variables of the process now.
  AppConfig();
  // Starts at `explicit_health_url`, else at the built-in URL.
  AppConfig(std::optional<std::string> explicit_health_url,
            std::optional<fw::HttpClient> http_client);
  AppConfig(const AppConfig&) = delete;
  AppConfig& operator=(const AppConfig&) = delete;

  std::string health_url() const;
  void set_health_url(std::string url);
  // Whether the health URL came from VELMORIKA_HEALTH_URL, an explicit
  // choice that origin changes must not override.
  bool health_url_is_explicit() const { return health_url_is_explicit_; }

  std::optional<NetworkStatus> last_network_status() const;
  // Records `status` and returns true, unless it equals the last one.
  bool record_network_status_if_changed(NetworkStatus status);

  std::uint64_t network_poll_interval_secs() const { return network_poll_interval_secs_; }
  const std::optional<fw::HttpClient>& http_client() const { return http_client_; }

 private:
  mutable std::mutex health_url_mutex_;
  std::string health_url_;
  const bool health_url_is_explicit_;
  mutable std::mutex last_network_status_mutex_;
  std::optional<NetworkStatus> last_network_status_;
  const std::uint64_t network_poll_interval_secs_ = 30;
  const std::optional<fw::HttpClient> http_client_;
};

}  // namespace velmorika
