/*
 * Builds validated clients and maps each public GET onto one detail::run_transfer call. The three
 * calls differ only in the TransferRequest fields they set: nothing extra for get, on_chunk for
 * streaming and kHeadOnly for probes.
 */
#include "framework/http/http_client.h"

#include "framework/http/curl_transfer.h"

namespace fw {

// Every check runs once here, so each later request starts from options curl can honour. The user
// agent is checked as a User-Agent header because curl sends it as one.
Result<HttpClient> HttpClient::build(HttpClientOptions options) {
  if (Status ready = detail::ensure_curl_ready(); !ready) return error(ready.error());
  if (options.connect_timeout.count() < 0 || options.total_timeout.count() < 0 ||
      options.stall_timeout.count() < 0) {
    return error("HTTP client time-outs must not be negative");
  }
  if (options.max_redirects < 0) return error("HTTP client redirect limit must not be negative");
  for (const HttpHeader& header : options.default_headers) {
    if (Status ok = detail::check_header(header); !ok) return error(ok.error());
  }
  if (options.user_agent) {
    if (Status ok = detail::check_header({"User-Agent", *options.user_agent}); !ok) {
      return error(ok.error());
    }
  }
  return HttpClient(std::move(options));
}

Result<HttpResponse> HttpClient::get(std::string_view url, const HttpHeaders& extra_headers) const {
  return detail::run_transfer(options_, {.url = url, .extra_headers = extra_headers});
}

Result<HttpResponseHead> HttpClient::get_streaming(std::string_view url,
                                                   const HttpHeaders& extra_headers,
                                                   const HttpChunkCallback& on_chunk) const {
  // on_chunk is passed by address, and it stays valid because run_transfer returns before this
  // call does.
  Result<HttpResponse> response = detail::run_transfer(
      options_, {.url = url, .extra_headers = extra_headers, .on_chunk = &on_chunk});
  if (!response) return error(response.error());
  // Slicing keeps only the head; the body is empty anyway, because its pieces went to the
  // listener.
  return static_cast<HttpResponseHead>(std::move(*response));
}

Result<HttpResponseHead> HttpClient::get_head_only(std::string_view url,
                                                   const HttpHeaders& extra_headers) const {
  Result<HttpResponse> response = detail::run_transfer(
      options_,
      {.url = url, .extra_headers = extra_headers, .body_mode = detail::BodyMode::kHeadOnly});
  if (!response) return error(response.error());
  return static_cast<HttpResponseHead>(std::move(*response));
}

}  // namespace fw
