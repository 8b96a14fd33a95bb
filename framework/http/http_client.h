#pragma once
// An HTTP(S) client over libcurl. One client is built from its options and
// then shared: every request runs on its own curl handle, so any number of
// threads may use one client at once. Server certificates are always
// verified against the system's CA set; only http and https URLs are
// fetched, redirects included.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "framework/http/http_types.h"
#include "framework/http/proxy_environment.h"
#include "framework/result.h"

namespace fw {

enum class RedirectPolicy { kFollow, kDontFollow };

struct HttpClientOptions {
  // Zero means no limit of our own (curl's connect default still applies).
  std::chrono::milliseconds connect_timeout{0};
  // For the whole request, from the start of connecting to the last byte.
  std::chrono::milliseconds total_timeout{0};
  // Ends a request once no bytes at all have come for this long (measured
  // by curl over a few seconds' window); zero means no such bound.
  std::chrono::seconds stall_timeout{0};
  RedirectPolicy redirects = RedirectPolicy::kFollow;
  long max_redirects = 10;
  // Sent with every request; a request's own header of the same name wins.
  HttpHeaders default_headers;
  // None: no User-Agent header at all.
  std::optional<std::string> user_agent;
  ProxyEnvironment proxies = ProxyEnvironment::from_process();
};

// Called with each piece of the final response's body as it arrives. `head`
// describes that response.
using HttpChunkCallback = std::function<void(const HttpResponseHead& head, std::string_view chunk)>;

class HttpClient {
 public:
  // Fails on options curl cannot honour (a header that would split the
  // request, a negative time-out) or when curl itself cannot start.
  static Result<HttpClient> build(HttpClientOptions options);

  // GET; any status code is a successful result. Transport failures (name
  // resolution, connection, TLS, time-out, too many redirects) are errors.
  Result<HttpResponse> get(std::string_view url, const HttpHeaders& extra_headers = {}) const;

  // GET that hands the body over piece by piece as it arrives and keeps none
  // of it: the listener stores what it needs (a download's body, say, where it
  // can also be read while it grows).
  Result<HttpResponseHead> get_streaming(std::string_view url, const HttpHeaders& extra_headers,
                                         const HttpChunkCallback& on_chunk) const;

  // GET that stops as soon as the final response's headers are in; the body
  // is never read. For probes that only care about the status.
  Result<HttpResponseHead> get_head_only(std::string_view url,
                                         const HttpHeaders& extra_headers = {}) const;

  const HttpClientOptions& options() const { return options_; }

 private:
  explicit HttpClient(HttpClientOptions options) : options_(std::move(options)) {}

  HttpClientOptions options_;
};

}  // namespace fw
