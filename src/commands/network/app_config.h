#pragma once
// Shared state of the connectivity probe: where to probe, what the page was
// last told, how often to look, and the one HTTP client for it.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "framework/http/http_client.h"
#include "src/commands/network/network_status.h"

namespace velmorika {

// Used when VELMORIKA_HEALTH_URL is not set (or blank, or not valid UTF-8).
inline constexpr std::string_view kBuiltInHealthUrl =
    "https://velmorika.com/api/v1/health-diagnostics";

// The probe's client: 5 s to connect, 6 s in all, redirects followed (at
// most 10), Accept "*/*", no user agent, proxies from `proxies`,
// certificates verified. Empty when it cannot be built.
std::optional<fw::HttpClient> build_health_client(fw::ProxyEnvironment proxies);

// VELMORIKA_HEALTH_URL's value when it is set, valid UTF-8 and not blank.
std::optional<std::string> explicit_health_url(const char* env_value);

class AppConfig {
 public:
  // Reads VELMORIKA_HEALTH_URL and the proxy variables of the process now.
  AppConfig();
  // Starts at `explicit_health_url`, else at the built-in URL. The shell
  // polls every 30 s; tests may ask for a shorter interval.
  AppConfig(std::optional<std::string> explicit_health_url,
            std::optional<fw::HttpClient> http_client,
            std::uint64_t network_poll_interval_secs = 30);
  // Moves only to register the value as managed state, before anything
  // else can see it; the mutexes are not moved.
  AppConfig(AppConfig&& other) noexcept;
  AppConfig(const AppConfig&) = delete;
  AppConfig& operator=(const AppConfig&) = delete;
  AppConfig& operator=(AppConfig&&) = delete;

  std::string health_url() const;
  // Moves the probe to another URL. What was recorded of the old one is
  // forgotten, so that no page is told the old server's status as the new
  // one's; returns whether the URL changed.
  bool set_health_url(std::string url);
  // Counts the changes of the health URL: read before a probe, it tells
  // whether the status found is still of the URL in force.
  std::uint64_t health_url_generation() const { return health_url_generation_.load(); }
  // Whether the health URL came from VELMORIKA_HEALTH_URL, an explicit
  // choice that the POS origin must not override.
  bool health_url_is_explicit() const { return health_url_is_explicit_; }
  // Points the health URL at `origin` + "/health", unless it was chosen
  // explicitly. For start-up and for every later change of the POS origin;
  // returns whether the health URL changed.
  bool follow_pos_origin(std::string_view origin);

  std::optional<NetworkStatus> last_network_status() const;
  // Records `status` and returns true, unless it equals the last one or
  // the health URL has changed since `probed_generation` was read.
  bool record_network_status_if_changed(NetworkStatus status);
  bool record_network_status_if_changed(NetworkStatus status, std::uint64_t probed_generation);

  std::uint64_t network_poll_interval_secs() const { return network_poll_interval_secs_; }
  const std::optional<fw::HttpClient>& http_client() const { return http_client_; }

 private:
  mutable std::mutex health_url_mutex_;
  std::string health_url_;
  const bool health_url_is_explicit_;
  std::atomic<std::uint64_t> health_url_generation_{0};
  mutable std::mutex last_network_status_mutex_;
  std::optional<NetworkStatus> last_network_status_;
  std::uint64_t network_poll_interval_secs_;
  std::optional<fw::HttpClient> http_client_;
};

}  // namespace velmorika
