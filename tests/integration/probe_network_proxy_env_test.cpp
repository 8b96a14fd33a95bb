// The probe's client takes its proxies from the process environment, the
// upper-case names included. Each case sets every variable it relies on, so
// the order the cases run in does not matter; the environment is this
// executable's own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "src/commands/network/probe_network.h"
#include "tests/support/http_server.h"

namespace {

using test_support::HttpServer;
using test_support::ServerRequest;
using test_support::ServerResponse;
using velmorika::NetworkStatus;

class ProbeProxyEnvironment : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
      unsetenv(name);
    }
  }

  HttpServer origin_{
      [](const ServerRequest&) { return ServerResponse::status_only(204, "No Content"); }};
  HttpServer proxy_{[](const ServerRequest&) { return ServerResponse::status_only(502, "No"); },
                    {.mode = test_support::ServerMode::kForwardProxy}};
};

TEST_F(ProbeProxyEnvironment, UpperCaseHttpProxyIsUsed) {
  setenv("HTTP_PROXY", ("http://" + proxy_.authority()).c_str(), 1);
  setenv("VELMORIKA_HEALTH_URL", origin_.url("/health").c_str(), 1);
  const velmorika::AppConfig config;
  EXPECT_EQ(config.health_url(), origin_.url("/health"));
  EXPECT_EQ(velmorika::probe_network(config), NetworkStatus::kOnline);
  ASSERT_EQ(proxy_.request_count(), 1u);
  EXPECT_EQ(proxy_.requests().front().target, origin_.url("/health"));
}

TEST_F(ProbeProxyEnvironment, UpperCaseNoProxyBypassesIt) {
  setenv("HTTP_PROXY", ("http://" + proxy_.authority()).c_str(), 1);
  setenv("NO_PROXY", "localhost,127.0.0.1", 1);
  setenv("VELMORIKA_HEALTH_URL", origin_.url("/health").c_str(), 1);
  const velmorika::AppConfig config;
  EXPECT_EQ(velmorika::probe_network(config), NetworkStatus::kOnline);
  EXPECT_EQ(proxy_.request_count(), 0u);
  EXPECT_EQ(origin_.request_count(), 1u);
}

}  // namespace
