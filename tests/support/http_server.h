#pragma once
// A small HTTP/1.1 server on loopback for tests: its own I/O thread, a port
// picked by the system, one handler per request, and the requests it saw.
// Besides plain answers it can hold a connection without answering, stall
// in the middle of a body, send a body in timed chunks with or without a
// Content-Length, and act as a
// forward proxy for absolute-form requests to loopback origins.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_support {

using Headers = std::vector<std::pair<std::string, std::string>>;

// First value of a header, names compared case-insensitively.
std::optional<std::string> header_value(const Headers& headers, std::string_view name);

struct ServerRequest {
  std::string method;
  std::string target;  // as sent: "/path?q" or, to a proxy, "http://host:port/path"
  std::string version;
  Headers headers;
  std::string body;
  std::optional<std::string> header(std::string_view name) const {
    return header_value(headers, name);
  }
};

enum class BodyFraming {
  kContentLength,   // adds Content-Length unless the handler set one
  kChunked,         // Transfer-Encoding: chunked
  kCloseDelimited,  // no length at all; the connection closes after the body
};

struct ServerResponse {
  int status = 200;
  std::string reason = "OK";
  Headers headers;
  std::string body;
  // A large body held, not copied, per response; sent instead of `body` when set.
  std::shared_ptr<const std::string> shared_body;
  BodyFraming framing = BodyFraming::kContentLength;
  // Write the body in pieces of this size (0: all at once), pausing between.
  std::size_t chunk_size = 0;
  std::chrono::milliseconds chunk_delay{0};
  // Read the request, then never answer; the connection stays open until
  // the server is destroyed.
  bool never_answer = false;
  // Send the head and this many bytes of the body, then nothing more while
  // the connection stays open: a server that stalls mid-transfer.
  std::optional<std::size_t> stall_after_bytes;

  static ServerResponse status_only(int status, std::string reason);
  static ServerResponse text(std::string body, int status = 200, std::string reason = "OK");
  static ServerResponse redirect(std::string location, int status = 301,
                                 std::string reason = "Moved Permanently");
  static ServerResponse hang();

  std::string_view body_bytes() const { return shared_body ? *shared_body : body; }
};

using RequestHandler = std::function<ServerResponse(const ServerRequest&)>;

enum class ServerMode {
  kOrigin,        // every request goes to the handler
  kForwardProxy,  // absolute-form requests to loopback are forwarded; others to the handler
};

struct ServerOptions {
  bool ipv6 = false;  // listen on [::1] instead of 127.0.0.1
  ServerMode mode = ServerMode::kOrigin;
  // Bounds on what one request may carry; beyond them the server answers
  // 431/413 and closes.
  std::size_t max_header_bytes = 64 * 1024;
  std::size_t max_body_bytes = 16 * 1024 * 1024;
};

class HttpServer {
 public:
  explicit HttpServer(RequestHandler handler, ServerOptions options = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  std::uint16_t port() const;
  // "127.0.0.1:port" or "[::1]:port".
  std::string authority() const;
  // "http://" + authority + path.
  std::string url(std::string_view path = "/") const;

  // Every request received so far, in arrival order (proxied ones included).
  std::vector<ServerRequest> requests() const;
  std::size_t request_count() const;
  // Connections accepted so far.
  std::size_t connection_count() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace test_support
