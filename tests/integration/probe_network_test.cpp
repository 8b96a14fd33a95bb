// The health probe against real loopback servers, with the probe's own
// client settings.
#include "src/commands/network/probe_network.h"

#include <gtest/gtest.h>

#include <asio.hpp>
#include <chrono>

#include "tests/support/http_server.h"

namespace {

using test_support::HttpServer;
using test_support::ServerRequest;
using test_support::ServerResponse;
using velmorika::AppConfig;
using velmorika::NetworkStatus;

// Builds the probe's client from explicit proxy settings, empty unless passed. Unlike the default
// AppConfig, this does not read proxies from the process environment.
AppConfig config_for(const std::string& url, fw::ProxyEnvironment proxies = {}) {
  return AppConfig(url, velmorika::build_health_client(std::move(proxies)));
}

// Binds an ephemeral loopback port only to learn its number. The acceptor closes on return, so
// nothing listens there and a connection is refused.
std::string nothing_listening_url() {
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor(io, {asio::ip::address_v4::loopback(), 0});
  return "http://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()) + "/health";
}

// Maps each test path to an answer. Any other path gets 500.
ServerResponse health_answer(const ServerRequest& request) {
  if (request.target == "/204") return ServerResponse::status_only(204, "No Content");
  if (request.target == "/moved") return ServerResponse::redirect("/200");
  if (request.target == "/200") return ServerResponse::text("fine");
  if (request.target == "/299") return ServerResponse::status_only(299, "Odd");
  if (request.target == "/404") return ServerResponse::status_only(404, "Not Found");
  if (request.target == "/503") return ServerResponse::status_only(503, "Service Unavailable");
  if (request.target == "/moved-to-503") return ServerResponse::redirect("/503", 307, "Temp");
  // Redirects to itself, so following it never ends.
  if (request.target == "/loop") return ServerResponse::redirect("/loop", 302, "Found");
  if (request.target == "/300") return ServerResponse::status_only(300, "Multiple Choices");
  return ServerResponse::status_only(500, "Internal Server Error");
}

// Only the final status after redirects counts. 2xx, including 299, is online. 300 without a
// Location is not followed and counts as degraded, as do 4xx and 5xx, even when reached through a
// redirect.
TEST(ProbeNetwork, MapsTheFinalStatusCode) {
  HttpServer server(health_answer);
  const std::vector<std::pair<std::string, NetworkStatus>> cases = {
      {"/204", NetworkStatus::kOnline},
      {"/moved", NetworkStatus::kOnline},
      {"/200", NetworkStatus::kOnline},
      {"/299", NetworkStatus::kOnline},
      {"/404", NetworkStatus::kDegraded},
      {"/503", NetworkStatus::kDegraded},
      {"/moved-to-503", NetworkStatus::kDegraded},
      {"/300", NetworkStatus::kDegraded},
      {"/loop", NetworkStatus::kOffline},  // more than 10 redirects
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(velmorika::probe_network(config_for(server.url(path))), expected) << path;
  }
}

TEST(ProbeNetwork, SendsAcceptAnyAndNoUserAgent) {
  HttpServer server(health_answer);
  velmorika::probe_network(config_for(server.url("/204")));
  ASSERT_EQ(server.request_count(), 1u);
  const ServerRequest request = server.requests().front();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.header("Accept"), "*/*");
  EXPECT_FALSE(request.header("User-Agent"));
}

TEST(ProbeNetwork, FailuresAreOffline) {
  // Covers a refused connection, an empty URL, an unparsable one and a non-HTTP scheme: each is
  // offline, with no other outcome.
  for (const std::string& url : {nothing_listening_url(), std::string(), std::string("not a url"),
                                 std::string("file:///etc/hostname")}) {
    EXPECT_EQ(velmorika::probe_network(config_for(url)), NetworkStatus::kOffline) << url;
  }
}

TEST(ProbeNetwork, WithoutAClientNothingIsSent) {
  HttpServer server(health_answer);
  // With no client configured, the probe is offline without opening even a connection.
  const AppConfig config(server.url("/204"), std::nullopt);
  EXPECT_EQ(velmorika::probe_network(config), NetworkStatus::kOffline);
  EXPECT_EQ(server.connection_count(), 0u);
}

TEST(ProbeNetwork, ASilentServerIsOfflineAfterTheTotalTimeOut) {
  HttpServer server([](const ServerRequest&) { return ServerResponse::hang(); });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(velmorika::probe_network(config_for(server.url("/health"))), NetworkStatus::kOffline);
  // Not a speed goal: proves the 6 s limit, and not the connect limit, ended it.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5500));
  // The server did receive the request, so the time went on waiting for the answer.
  EXPECT_EQ(server.request_count(), 1u);
}

TEST(ProbeNetwork, GoesThroughTheProxyUnlessExcluded) {
  HttpServer origin(health_answer);
  // In forward-proxy mode this server passes requests on to the origin. The 502 handler's answer
  // never reaches the probe, which sees the origin's 204.
  HttpServer proxy([](const ServerRequest&) { return ServerResponse::status_only(502, "No"); },
                   {.mode = test_support::ServerMode::kForwardProxy});
  fw::ProxyEnvironment proxies;
  proxies.http_proxy = "http://" + proxy.authority();
  EXPECT_EQ(velmorika::probe_network(config_for(origin.url("/204"), proxies)),
            NetworkStatus::kOnline);
  ASSERT_EQ(proxy.request_count(), 1u);
  // Requests through a proxy carry the full URL as target.
  EXPECT_EQ(proxy.requests().front().target, origin.url("/204"));

  // Matching the origin's host, no_proxy makes the second request go straight to the origin. The
  // proxy count stays 1 while the origin reaches 2.
  proxies.no_proxy = "127.0.0.1";
  EXPECT_EQ(velmorika::probe_network(config_for(origin.url("/204"), proxies)),
            NetworkStatus::kOnline);
  EXPECT_EQ(proxy.request_count(), 1u);
  EXPECT_EQ(origin.request_count(), 2u);
}

}  // namespace
