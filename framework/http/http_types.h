#pragma once
// Plain values exchanged with the HTTP client: headers and responses.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

struct HttpHeader {
  std::string name;
  std::string value;
};

using HttpHeaders = std::vector<HttpHeader>;

// The first header with this name (names compare case-insensitively), if any.
std::optional<std::string> find_header(const HttpHeaders& headers, std::string_view name);

// What is known of the final response once its headers have arrived.
struct HttpResponseHead {
  long status = 0;
  // The server's own reason phrase; empty over HTTP/2 (see http_status_text).
  std::string reason;
  HttpHeaders headers;
  // From a single valid Content-Length header; absent when missing or invalid.
  std::optional<std::uint64_t> content_length;
  // Where the response came from after redirects.
  std::string url;
};

struct HttpResponse : HttpResponseHead {
  std::string body;
};

}  // namespace fw
