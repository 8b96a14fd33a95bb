/*
 * Holds the probe's target and its last recorded status behind two separate mutexes, tied together
 * by an atomic generation counter. set_health_url bumps the counter, and a record that carries an
 * older generation is refused. Construction either reads the environment or takes injected values.
 * follow_pos_origin derives the URL from the POS origin unless one was given explicitly.
 */
#include "src/commands/network/app_config.h"

#include <cstdlib>
#include <string_view>

#include "framework/utf8.h"
#include "src/commands/network/health_url.h"

namespace velmorika {

using namespace std::chrono_literals;

std::optional<fw::HttpClient> build_health_client(fw::ProxyEnvironment proxies) {
  fw::HttpClientOptions options;
  options.connect_timeout = 5s;
  options.total_timeout = 6s;
  options.redirects = fw::RedirectPolicy::kFollow;
  options.max_redirects = 10;
  options.default_headers = {{"Accept", "*/*"}};
  options.user_agent = std::nullopt;
  options.proxies = std::move(proxies);
  fw::Result<fw::HttpClient> client = fw::HttpClient::build(std::move(options));
  if (!client) return std::nullopt;  // every probe is then "offline"
  return std::move(*client);
}

std::optional<std::string> explicit_health_url(const char* env_value) {
  // is_unicode_blank counts invalid bytes as content, so they are refused here first.
  if (env_value == nullptr || !fw::is_valid_utf8(env_value)) return std::nullopt;
  // Blank is a variable left set by accident, not a URL to probe.
  if (fw::is_unicode_blank(env_value)) return std::nullopt;
  return std::string(env_value);
}

AppConfig::AppConfig()
    : AppConfig(explicit_health_url(std::getenv("VELMORIKA_HEALTH_URL")),
                build_health_client(fw::ProxyEnvironment::from_process())) {}

AppConfig::AppConfig(std::optional<std::string> explicit_health_url,
                     std::optional<fw::HttpClient> http_client,
                     std::uint64_t network_poll_interval_secs)
    : health_url_(explicit_health_url.value_or(std::string(kBuiltInHealthUrl))),
      health_url_is_explicit_(explicit_health_url.has_value()),
      network_poll_interval_secs_(network_poll_interval_secs),
      http_client_(std::move(http_client)) {}

// Reads the URL, generation and status of other through its getters, each under the lock or atomic
// load of other.
AppConfig::AppConfig(AppConfig&& other) noexcept
    : health_url_(other.health_url()),
      health_url_is_explicit_(other.health_url_is_explicit_),
      health_url_generation_(other.health_url_generation()),
      last_network_status_(other.last_network_status()),
      network_poll_interval_secs_(other.network_poll_interval_secs_),
      http_client_(std::move(other.http_client_)) {}

std::string AppConfig::health_url() const {
  std::lock_guard lock(health_url_mutex_);
  return health_url_;
}

bool AppConfig::set_health_url(std::string url) {
  {
    std::lock_guard lock(health_url_mutex_);
    // An unchanged URL keeps both the generation and the recorded status.
    if (health_url_ == url) return false;
    health_url_ = std::move(url);
    // Before the record is cleared: a probe of the old URL that records
    // after this point is refused, one that recorded before is cleared.
    ++health_url_generation_;
  }
  // The URL lock is released first, so the two mutexes are never held together.
  std::lock_guard lock(last_network_status_mutex_);
  last_network_status_.reset();
  return true;
}

bool AppConfig::follow_pos_origin(std::string_view origin) {
  if (health_url_is_explicit_) return false;
  std::optional<std::string> url = health_url_for_origin(origin);
  if (!url) return false;  // not a URL: keep probing where we did
  // An origin whose health URL equals the current one returns false and keeps the record.
  return set_health_url(std::move(*url));
}

std::optional<NetworkStatus> AppConfig::last_network_status() const {
  std::lock_guard lock(last_network_status_mutex_);
  return last_network_status_;
}

bool AppConfig::record_network_status_if_changed(NetworkStatus status) {
  // Takes the generation in force now, so only a URL change between this read and the lock below
  // refuses the record.
  return record_network_status_if_changed(status, health_url_generation());
}

bool AppConfig::record_network_status_if_changed(NetworkStatus status,
                                                 std::uint64_t probed_generation) {
  std::lock_guard lock(last_network_status_mutex_);
  // A probe that read generation 3 and arrives after set_health_url made it 4 returns false here.
  if (probed_generation != health_url_generation()) return false;
  // With nothing recorded yet, any status differs and is recorded.
  if (last_network_status_ == status) return false;
  last_network_status_ = status;
  return true;
}

}  // namespace velmorika
