// The HTTP client against real loopback servers.
#include "framework/http/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <stdexcept>
#include <thread>

#include "framework/http/http_status.h"
#include "tests/support/http_server.h"
#include "tests/support/refused_port.h"

namespace {

using fw::HttpClient;
using fw::HttpClientOptions;
using fw::HttpHeaders;
using test_support::BodyFraming;
using test_support::HttpServer;
using test_support::ServerOptions;
using test_support::ServerRequest;
using test_support::ServerResponse;
using namespace std::chrono_literals;

// Short timeouts keep a failing test quick, since a stuck request ends within seconds.
HttpClientOptions quick_options() {
  HttpClientOptions options;
  options.connect_timeout = 2s;
  options.total_timeout = 10s;
  options.proxies = {};  // never the machine's own proxies
  return options;
}

// Throws instead of returning a Result, so a test builds a client in one expression and a bad
// option ends the test as an exception.
HttpClient make_client(HttpClientOptions options = quick_options()) {
  fw::Result<HttpClient> client = HttpClient::build(std::move(options));
  if (!client) throw std::runtime_error(client.error());
  return std::move(*client);
}

// Reduces a result to its error text, or empty on success. This lets the streaming and buffered
// calls, whose results have different types, be checked the same way.
template <class T>
std::optional<std::string> error_of(const fw::Result<T>& result) {
  if (result) return std::nullopt;
  return result.error();
}

// The reason phrase comes from the server, as the custom phrase with 418 shows. The header lookup
// ignores case, finding X-Thing as x-thing, and the request target keeps its query.
TEST(HttpClient, GetReturnsStatusReasonHeadersAndBody) {
  HttpServer server([](const ServerRequest&) {
    ServerResponse response = ServerResponse::text("hello", 418, "Short And Stout");
    response.headers.emplace_back("X-Thing", "42");
    return response;
  });
  const auto response = make_client().get(server.url("/a?b=c"));
  ASSERT_TRUE(response) << response.error();
  EXPECT_EQ(response->status, 418);
  EXPECT_EQ(response->reason, "Short And Stout");
  EXPECT_EQ(fw::find_header(response->headers, "x-thing"), "42");
  EXPECT_EQ(response->content_length, 5u);
  EXPECT_EQ(response->body, "hello");
  EXPECT_EQ(server.requests().at(0).target, "/a?b=c");
  EXPECT_EQ(server.requests().at(0).method, "GET");
}

TEST(HttpClient, SendsDefaultHeadersAndNoUserAgentUnlessAsked) {
  HttpServer server(
      [](const ServerRequest&) { return ServerResponse::status_only(204, "No Content"); });
  HttpClientOptions options = quick_options();
  options.default_headers = {{"Accept", "*/*"}, {"X-Default", "d"}};
  HttpClient plain = make_client(options);
  ASSERT_TRUE(plain.get(server.url()));
  // The lower-case name still replaces the default Accept, so header names are compared without
  // regard to case.
  ASSERT_TRUE(plain.get(server.url(), {{"accept", "application/octet-stream"}}));
  options.user_agent = "velmorika-test/1";
  ASSERT_TRUE(make_client(options).get(server.url()));

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].header("Accept"), "*/*");
  EXPECT_EQ(requests[0].header("X-Default"), "d");
  // Without user_agent set, no User-Agent header is sent at all.
  EXPECT_FALSE(requests[0].header("User-Agent"));
  // A request's own header replaces the default of the same name.
  EXPECT_EQ(requests[1].header("Accept"), "application/octet-stream");
  EXPECT_EQ(requests[2].header("User-Agent"), "velmorika-test/1");
}

// /start redirects to the other server by absolute URL, while /loop redirects to itself. The
// response's url is where the redirects ended.
TEST(HttpClient, FollowsRedirectsUpToTheLimit) {
  HttpServer target([](const ServerRequest&) { return ServerResponse::text("there"); });
  HttpServer server([&](const ServerRequest& request) {
    if (request.target == "/loop") return ServerResponse::redirect("/loop", 302, "Found");
    return ServerResponse::redirect(target.url("/final"));
  });
  const auto followed = make_client().get(server.url("/start"));
  ASSERT_TRUE(followed) << followed.error();
  EXPECT_EQ(followed->status, 200);
  EXPECT_EQ(followed->body, "there");
  EXPECT_EQ(followed->url, target.url("/final"));

  // With a limit of 3, the self-redirect at /loop fails with an error mentioning redirects instead
  // of looping forever.
  HttpClientOptions options = quick_options();
  options.max_redirects = 3;
  const auto looped = make_client(options).get(server.url("/loop"));
  ASSERT_FALSE(looped);
  EXPECT_NE(looped.error().find("redirect"), std::string::npos) << looped.error();

  // When not following, the first redirect comes back as the response. Its 301 is what
  // ServerResponse::redirect sends when no status is given.
  options.redirects = fw::RedirectPolicy::kDontFollow;
  const auto kept = make_client(options).get(server.url("/start"));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->status, 301);
}

// File and FTP URLs, empty text, text that is not a URL and a host containing a space all fail. A
// redirect to a file URL fails as well.
TEST(HttpClient, RefusesSchemesOtherThanHttp) {
  HttpServer server(
      [](const ServerRequest&) { return ServerResponse::redirect("file:///etc/passwd"); });
  HttpClient client = make_client();
  for (const std::string url :
       {"file:///etc/passwd", "ftp://127.0.0.1/", "", "not a url", "http://exa mple.com/"}) {
    const auto response = client.get(url);
    EXPECT_FALSE(response) << url;
  }
  EXPECT_FALSE(client.get(server.url()));  // nor by a redirect
}

TEST(HttpClient, TransportFailuresAreReadableErrors) {
  // The server never answers. With a 300 ms total limit, the error must name both the URL and a
  // timeout.
  HttpServer silent([](const ServerRequest&) { return ServerResponse::hang(); });
  HttpClientOptions options = quick_options();
  options.total_timeout = 300ms;
  const auto timed_out = make_client(options).get(silent.url());
  ASSERT_FALSE(timed_out);
  EXPECT_NE(timed_out.error().find(silent.url()), std::string::npos) << timed_out.error();
  EXPECT_NE(timed_out.error().find("Timeout"), std::string::npos) << timed_out.error();

  // A port nothing listens on; the error must mention connect.
  const test_support::RefusedPort closed;
  const auto refused = make_client().get(closed.url());
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("connect"), std::string::npos) << refused.error();
}

// The body's room is taken from the stated length: a server that states far
// more than it sends (within the bound, beyond it, beyond any memory) gets a
// failed transfer with a readable error, and nothing else happens.
TEST(HttpClient, AStatedLengthNeverSentFailsTheTransfer) {
  // Stated lengths run from a few kilobytes up to the largest signed 64-bit value. The body is
  // ended by closing the connection, so the client sees the close long before the stated length
  // arrives.
  for (const char* stated : {"4096", "104857600", "1099511627776", "9223372036854775807"}) {
    HttpServer liar([stated](const ServerRequest&) {
      ServerResponse response = ServerResponse::text("only this");
      response.headers.emplace_back("Content-Length", stated);
      response.framing = BodyFraming::kCloseDelimited;
      return response;
    });
    // Both the buffered and the streaming call must fail, and each error must name the URL.
    for (const bool streaming : {false, true}) {
      const HttpClientOptions options = quick_options();
      const std::optional<std::string> failure =
          streaming ? error_of(make_client(options).get_streaming(
                          liar.url(), {}, [](const auto&, std::string_view) {}))
                    : error_of(make_client(options).get(liar.url()));
      ASSERT_TRUE(failure) << stated;
      EXPECT_NE(failure->find(liar.url()), std::string::npos) << *failure;
    }
  }
}

// Each of these makes build fail: a value with CR LF, a space in a name, an empty name, or a zero
// byte. A user agent with a newline and a negative timeout fail too.
TEST(HttpClient, BuildRejectsHeadersThatWouldSplitARequest) {
  const std::vector<fw::HttpHeader> bad = {{"X-A", "one\r\nX-Injected: two"},
                                           {"Bad Name", "v"},
                                           {"", "v"},
                                           {"X-B", std::string("a\0b", 3)}};
  for (const fw::HttpHeader& header : bad) {
    HttpClientOptions options = quick_options();
    options.default_headers = {header};
    EXPECT_FALSE(HttpClient::build(options)) << header.name;
  }
  HttpClientOptions options = quick_options();
  options.user_agent = "agent\nX-Injected: 1";
  EXPECT_FALSE(HttpClient::build(options));
  options = quick_options();
  options.total_timeout = -1s;
  EXPECT_FALSE(HttpClient::build(options));

  HttpServer server([](const ServerRequest&) { return ServerResponse::text("x"); });
  // A bad header passed with a single request fails before anything is sent, so the server counts
  // no requests.
  EXPECT_FALSE(make_client().get(server.url(), {{"X-C", "a\r\nb: c"}}));
  EXPECT_EQ(server.request_count(), 0u);
}

// expect_total says whether the head should carry a content length. Only content-length framing
// does.
struct StreamCase {
  const char* name;
  BodyFraming framing;
  bool expect_total;
};

class HttpClientStreaming : public testing::TestWithParam<StreamCase> {};

TEST_P(HttpClientStreaming, ReportsEveryChunkAndTheTotalWhenKnown) {
  // 300 KiB of bytes that vary with position, so a dropped, repeated or reordered chunk changes
  // the streamed result.
  std::string payload(300 * 1024, '\0');
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7);
  HttpServer server([&](const ServerRequest&) {
    ServerResponse response;
    response.body = payload;
    response.framing = GetParam().framing;
    // The body is sent in 16 KiB pieces with a pause between them, which is what lets the callback
    // run more than once.
    response.chunk_size = 16 * 1024;
    response.chunk_delay = 2ms;
    return response;
  });
  std::string streamed;
  std::size_t calls = 0;
  std::optional<std::uint64_t> total;
  const auto response = make_client().get_streaming(
      server.url("/file.bin"), {}, [&](const fw::HttpResponseHead& head, std::string_view chunk) {
        EXPECT_EQ(head.status, 200);
        total = head.content_length;
        streamed += chunk;
        ++calls;
      });
  ASSERT_TRUE(response) << response.error();
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(streamed, payload);
  EXPECT_GT(calls, 1u);
  // Chunked and close-delimited bodies state no length, so the head's content length stays empty.
  if (GetParam().expect_total) {
    EXPECT_EQ(total, payload.size());
  } else {
    EXPECT_FALSE(total);
  }
}

INSTANTIATE_TEST_SUITE_P(Framings, HttpClientStreaming,
                         testing::Values(StreamCase{"length", BodyFraming::kContentLength, true},
                                         StreamCase{"chunked", BodyFraming::kChunked, false},
                                         StreamCase{"close", BodyFraming::kCloseDelimited, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The redirect's own body must never reach the callback. Each call sees only the final 200 head
// and its length of 5.
TEST(HttpClient, StreamingSeesOnlyTheFinalResponseAfterRedirects) {
  HttpServer server([](const ServerRequest& request) {
    if (request.target == "/old") {
      ServerResponse moved = ServerResponse::redirect("/new", 302, "Found");
      moved.body = "redirect body";
      return moved;
    }
    return ServerResponse::text("final");
  });
  std::string streamed;
  const auto response = make_client().get_streaming(
      server.url("/old"), {}, [&](const fw::HttpResponseHead& head, std::string_view chunk) {
        EXPECT_EQ(head.status, 200);
        EXPECT_EQ(head.content_length, 5u);
        streamed += chunk;
      });
  ASSERT_TRUE(response) << response.error();
  EXPECT_EQ(streamed, "final");
}

// The client does not swallow the callback's exception; it leaves get_streaming as the same type.
TEST(HttpClient, StreamingCallbackExceptionReachesTheCaller) {
  HttpServer server([](const ServerRequest&) { return ServerResponse::text("data"); });
  EXPECT_THROW((void)make_client().get_streaming(server.url(), {},
                                                 [](const fw::HttpResponseHead&, std::string_view) {
                                                   throw std::runtime_error("stop");
                                                 }),
               std::runtime_error);
}

TEST(HttpClient, HeadOnlyNeverWaitsForTheBody) {
  HttpServer server([](const ServerRequest& request) {
    if (request.target == "/moved") return ServerResponse::redirect("/slow");
    ServerResponse response;
    response.body = std::string(20, 'x');
    response.chunk_size = 1;
    response.chunk_delay = 1s;  // 20 s of body, far beyond the client's limit
    return response;
  });
  HttpClientOptions options = quick_options();
  options.total_timeout = 5s;
  // The body alone would take 20 s against a 5 s limit, so success shows that get_head_only
  // returns once the head arrives. It follows the redirect first and takes the length from the
  // head.
  const auto head = make_client(options).get_head_only(server.url("/moved"));
  ASSERT_TRUE(head) << head.error();
  EXPECT_EQ(head->status, 200);
  EXPECT_EQ(head->content_length, 20u);
}

// Eight threads share one const client for 80 requests. Each thread checks that the body echoes
// its own path, so a crossed response would lower the good count.
TEST(HttpClient, SharedByManyThreads) {
  std::atomic<int> counter{0};
  HttpServer server([&](const ServerRequest& request) {
    ++counter;
    return ServerResponse::text(request.target);
  });
  const HttpClient client = make_client();
  std::atomic<int> good{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i) {
        const std::string path = "/" + std::to_string(t) + "/" + std::to_string(i);
        const auto response = client.get(server.url(path));
        if (response && response->body == path) ++good;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(good, 80);
  EXPECT_EQ(counter, 80);
}

// Building an IPv6 server throws where the machine has no IPv6 loopback. The test is then skipped
// rather than failed.
TEST(HttpClient, ReachesIpv6Loopback) {
  std::unique_ptr<HttpServer> server;
  try {
    server = std::make_unique<HttpServer>(
        [](const ServerRequest&) { return ServerResponse::text("six"); },
        ServerOptions{.ipv6 = true});
  } catch (const std::exception&) {
    GTEST_SKIP() << "no IPv6 loopback here";
  }
  const auto response = make_client().get(server->url());
  ASSERT_TRUE(response) << response.error();
  EXPECT_EQ(response->body, "six");
}

// The proxy settings come from the client's snapshot, chosen by the URL's
// scheme, with no_proxy taking hosts out.
TEST(HttpClient, UsesTheProxyForItsSchemeUnlessExcluded) {
  HttpServer origin([](const ServerRequest&) { return ServerResponse::text("origin"); });
  HttpServer proxy([](const ServerRequest&) { return ServerResponse::text("proxy itself"); },
                   ServerOptions{.mode = test_support::ServerMode::kForwardProxy});
  const std::string proxy_url = "http://" + proxy.authority();
  struct Case {
    fw::ProxyEnvironment env;
    bool proxied;
  };
  const auto env = [](std::optional<std::string> http, std::optional<std::string> https,
                      std::optional<std::string> all, std::optional<std::string> none) {
    fw::ProxyEnvironment snapshot;
    snapshot.http_proxy = std::move(http);
    snapshot.https_proxy = std::move(https);
    snapshot.all_proxy = std::move(all);
    snapshot.no_proxy = std::move(none);
    return snapshot;
  };
  const auto no = std::nullopt;
  // The cases in order are: http_proxy; all_proxy; only https_proxy, unused for an http URL;
  // no_proxy naming the origin's address; no_proxy of *; no_proxy naming another host; and nothing
  // set.
  const std::vector<Case> cases = {
      {env(proxy_url, no, no, no), true},   {env(no, no, proxy_url, no), true},
      {env(no, proxy_url, no, no), false},  {env(proxy_url, no, no, "127.0.0.1"), false},
      {env(proxy_url, no, no, "*"), false}, {env(proxy_url, no, no, "example.com"), true},
      {env(no, no, no, no), false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    HttpClientOptions options = quick_options();
    options.proxies = cases[i].env;
    const std::size_t before = proxy.request_count();
    const auto response = make_client(options).get(origin.url("/via"));
    ASSERT_TRUE(response) << i << ": " << response.error();
    EXPECT_EQ(response->body, "origin") << i;
    // Counting proxy requests before and after each call shows whether that call went through the
    // proxy. The body is origin either way, because the forward proxy passes the request on.
    EXPECT_EQ(proxy.request_count() - before, cases[i].proxied ? 1u : 0u) << i;
  }
  ASSERT_GE(proxy.request_count(), 1u);
  // A proxied request carries the absolute URL as its target.
  EXPECT_EQ(proxy.requests().front().target, origin.url("/via"));
}

// Lower-case names win over upper-case ones, but an empty lower-case value counts as unset, so
// HTTPS_PROXY is used. proxy_for_scheme then returns the proxy for the given scheme.
TEST(ProxyEnvironment, LowerCaseFirstAndEmptyMeansUnset) {
  const std::map<std::string, std::string> vars = {{"http_proxy", "http://lower:1"},
                                                   {"HTTP_PROXY", "http://upper:1"},
                                                   {"https_proxy", ""},
                                                   {"HTTPS_PROXY", "http://upper:2"},
                                                   {"ALL_PROXY", "socks5://upper:3"},
                                                   {"NO_PROXY", "localhost"}};
  const auto env =
      fw::ProxyEnvironment::from_lookup([&](const std::string& name) -> std::optional<std::string> {
        const auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
      });
  EXPECT_EQ(env.http_proxy, "http://lower:1");
  EXPECT_EQ(env.https_proxy, "http://upper:2");
  EXPECT_EQ(env.all_proxy, "socks5://upper:3");
  EXPECT_EQ(env.no_proxy, "localhost");
  EXPECT_EQ(env.proxy_for_scheme("http"), "http://lower:1");
  EXPECT_EQ(env.proxy_for_scheme("https"), "http://upper:2");
}

// Known codes gain their standard phrase. 299 has none, so only the number is returned.
TEST(HttpStatus, StandardPhrases) {
  EXPECT_EQ(fw::http_status_text(404), "404 Not Found");
  EXPECT_EQ(fw::http_status_text(503), "503 Service Unavailable");
  EXPECT_EQ(fw::http_status_text(299), "299");
}

}  // namespace
