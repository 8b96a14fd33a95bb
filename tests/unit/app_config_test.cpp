/*
 * Checks how the app configuration chooses its health-check URL and tracks the network status it
 * reports. An explicit URL comes from an environment variable and is kept only when it is valid
 * UTF-8 and not blank. Otherwise the URL starts as a built-in value and then follows the POS
 * origin through health_url_for_origin. Each move to a new URL clears the last status and changes
 * a generation number, and a status recorded with an older generation is dropped. A status is
 * stored only when it differs from the last one.
 */
#include "src/commands/network/app_config.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "src/commands/network/health_url.h"

namespace {

using velmorika::AppConfig;
using velmorika::NetworkStatus;

// Accepted values come back unchanged; a null pointer and each byte string in the loop, none of
// which is valid UTF-8, give no URL.
TEST(AppConfig, HealthUrlFromTheEnvironmentWhenSetAndValidUtf8) {
  EXPECT_EQ(velmorika::explicit_health_url("http://127.0.0.1:9/h"), "http://127.0.0.1:9/h");
  EXPECT_EQ(velmorika::explicit_health_url("https://caf\xC3\xA9.test/"),
            "https://caf\xC3\xA9.test/");
  EXPECT_FALSE(velmorika::explicit_health_url(nullptr));
  for (const char* bad : {"\xFF", "caf\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"}) {
    EXPECT_FALSE(velmorika::explicit_health_url(bad)) << bad;
  }
}

// An empty or blank value is a variable left over, not a choice: taken as
// a URL it would make every probe "offline" for the life of the process.
TEST(AppConfig, BlankHealthUrlCountsAsNotSet) {
  for (const char* blank : {"", " ", "\t\n", "\xC2\xA0", "\xE3\x80\x80 "}) {
    EXPECT_FALSE(velmorika::explicit_health_url(blank)) << blank;
  }
  // Only a wholly blank value is dropped; spaces around a real URL are kept as given, not trimmed.
  EXPECT_EQ(velmorika::explicit_health_url(" http://127.0.0.1:9/h "), " http://127.0.0.1:9/h ");

  // The default constructor reads the variable, so it is set just before construction and removed
  // right after, which keeps it from reaching other tests.
  setenv("VELMORIKA_HEALTH_URL", " ", 1);
  AppConfig config;
  unsetenv("VELMORIKA_HEALTH_URL");
  EXPECT_FALSE(config.health_url_is_explicit());
  config.follow_pos_origin("http://127.0.0.1:5000");
  EXPECT_EQ(config.health_url(), "http://127.0.0.1:5000/health");
}

TEST(AppConfig, InitialValues) {
  // With no URL given, the built-in URL is used and not marked explicit, and no status is known
  // until one is recorded.
  const AppConfig builtin(std::nullopt, velmorika::build_health_client({}));
  EXPECT_EQ(builtin.health_url(), velmorika::kBuiltInHealthUrl);
  EXPECT_FALSE(builtin.health_url_is_explicit());
  EXPECT_FALSE(builtin.last_network_status());
  EXPECT_EQ(builtin.network_poll_interval_secs(), 30u);
  ASSERT_TRUE(builtin.http_client());
  const fw::HttpClientOptions& options = builtin.http_client()->options();
  EXPECT_EQ(options.connect_timeout, std::chrono::seconds(5));
  EXPECT_EQ(options.total_timeout, std::chrono::seconds(6));
  EXPECT_EQ(options.max_redirects, 10);
  EXPECT_FALSE(options.user_agent);

  const AppConfig chosen(std::string("http://127.0.0.1:1/x"), std::nullopt);
  EXPECT_EQ(chosen.health_url(), "http://127.0.0.1:1/x");
  EXPECT_TRUE(chosen.health_url_is_explicit());
}

// The return value tells whether the status differs from the one last stored; a repeated kOnline
// returns false and leaves the stored value as it was.
TEST(AppConfig, RecordsOnlyAChangedStatus) {
  AppConfig config(std::nullopt, std::nullopt);
  EXPECT_TRUE(config.record_network_status_if_changed(NetworkStatus::kOnline));
  EXPECT_FALSE(config.record_network_status_if_changed(NetworkStatus::kOnline));
  EXPECT_TRUE(config.record_network_status_if_changed(NetworkStatus::kOffline));
  EXPECT_EQ(config.last_network_status(), NetworkStatus::kOffline);
}

TEST(AppConfig, AMovedHealthUrlForgetsTheOldStatusAndRefusesLateOnes) {
  AppConfig config(std::nullopt, std::nullopt);
  ASSERT_TRUE(config.follow_pos_origin("http://127.0.0.1:5000"));
  EXPECT_TRUE(config.record_network_status_if_changed(NetworkStatus::kOnline));
  // The generation current when a probe starts; the probe passes it back later so its result can
  // be matched against the URL it tested.
  const std::uint64_t probed_before_the_move = config.health_url_generation();

  EXPECT_FALSE(config.follow_pos_origin("http://127.0.0.1:5000"));  // same URL: nothing changes
  EXPECT_EQ(config.last_network_status(), NetworkStatus::kOnline);

  // Moving to port 6000 clears the stored status and advances the generation, so the result of the
  // probe started against port 5000 is refused below.
  ASSERT_TRUE(config.follow_pos_origin("http://127.0.0.1:6000"));
  EXPECT_FALSE(config.last_network_status());
  // A probe of the old server that ends only now is not recorded.
  EXPECT_FALSE(
      config.record_network_status_if_changed(NetworkStatus::kOnline, probed_before_the_move));
  EXPECT_FALSE(config.last_network_status());
  // With the current generation, the first status after the move is recorded.
  EXPECT_TRUE(config.record_network_status_if_changed(NetworkStatus::kDegraded,
                                                      config.health_url_generation()));
  EXPECT_EQ(config.last_network_status(), NetworkStatus::kDegraded);
}

TEST(NetworkStatus, Words) {
  EXPECT_EQ(velmorika::network_status_text(NetworkStatus::kOnline), "online");
  EXPECT_EQ(velmorika::network_status_text(NetworkStatus::kDegraded), "degraded");
  EXPECT_EQ(velmorika::network_status_text(NetworkStatus::kOffline), "offline");
}

}  // namespace

namespace {

// The path, query and fragment of the origin are replaced by "/health"; credentials and a
// non-default port remain, scheme and host are lowercased, and 443 with https is dropped. Empty
// text, text without a scheme and a scheme with no host each give no URL.
TEST(HealthUrl, FromThePosOrigin) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"https://pos.example.com", "https://pos.example.com/health"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080/health"},
      {"https://pos.example.com/", "https://pos.example.com/health"},
      {"https://u:p@pos.example.com:444/app/x?q=1#f", "https://u:p@pos.example.com:444/health"},
      {"https://[::1]:9?x", "https://[::1]:9/health"},
      {"HTTPS://POS.Example.COM:443", "https://pos.example.com/health"},
      {"", std::nullopt},
      {"pos.example.com", std::nullopt},
      {"https://", std::nullopt},
  };
  for (const auto& [origin, expected] : cases) {
    EXPECT_EQ(velmorika::health_url_for_origin(origin), expected) << origin;
  }
}

// An origin that cannot be parsed leaves the previous URL in place, and an explicit URL is not
// replaced by one derived from the origin.
TEST(HealthUrl, FollowsTheOriginUnlessChosenExplicitly) {
  AppConfig builtin(std::nullopt, std::nullopt);
  builtin.follow_pos_origin("https://pos.example.com");
  EXPECT_EQ(builtin.health_url(), "https://pos.example.com/health");
  builtin.follow_pos_origin("http://127.0.0.1:5000");
  EXPECT_EQ(builtin.health_url(), "http://127.0.0.1:5000/health");
  builtin.follow_pos_origin("not an origin");
  EXPECT_EQ(builtin.health_url(), "http://127.0.0.1:5000/health");

  AppConfig chosen(std::string("http://127.0.0.1:7/status"), std::nullopt);
  chosen.follow_pos_origin("https://pos.example.com");
  EXPECT_EQ(chosen.health_url(), "http://127.0.0.1:7/status");
}

}  // namespace
