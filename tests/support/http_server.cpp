/*
 * An HTTP/1.1 test server on asio coroutines, with one thread running the io_context. accept_loop
 * counts each connection and spawns serve(), which reads requests in turn from a per-connection
 * buffer, records each, then forwards it (proxy mode, absolute target), hangs, stalls mid-body or
 * writes the handler's response. Recorded requests and the connection count share one mutex, so
 * test threads can read them while the server runs. The destructor stops the context and joins the
 * thread.
 */
#include "tests/support/http_server.h"

#include <algorithm>
#include <asio.hpp>
#include <atomic>
#include <cctype>
#include <charconv>
#include <exception>
#include <mutex>
#include <thread>

namespace test_support {
namespace {

using asio::awaitable;
using asio::use_awaitable;
using asio::ip::tcp;

// ASCII case-insensitive comparison; strings of different lengths never match. Header names and
// the Connection token are compared this way.
bool same_name(std::string_view a, std::string_view b) {
  return std::ranges::equal(
      a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// Strips spaces and tabs from both ends, and a carriage return from the end only.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// Parses the request line and header lines of `head` (without the blank line).
std::optional<ServerRequest> parse_head(std::string_view head) {
  ServerRequest request;
  std::size_t line_end = head.find("\r\n");
  const std::string_view first = head.substr(0, line_end);
  // The method ends at the first space and the version starts after the last, with everything
  // between, spaces included, as the target: "GET /a b HTTP/1.1" gives target "/a b". A line with
  // only one space is rejected.
  const std::size_t s1 = first.find(' ');
  const std::size_t s2 = first.rfind(' ');
  if (s1 == std::string_view::npos || s2 == s1) return std::nullopt;
  request.method = first.substr(0, s1);
  request.target = first.substr(s1 + 1, s2 - s1 - 1);
  request.version = first.substr(s2 + 1);
  // Each pass takes the line after the previous CRLF; the last line runs to the end of head once
  // line_end becomes npos. Empty lines are skipped, and a line without a colon fails the whole
  // request.
  while (line_end != std::string_view::npos) {
    const std::size_t start = line_end + 2;
    line_end = head.find("\r\n", start);
    const std::string_view line = head.substr(start, line_end - start);
    if (line.empty()) continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    request.headers.emplace_back(std::string(trim(line.substr(0, colon))),
                                 std::string(trim(line.substr(colon + 1))));
  }
  return request;
}

std::optional<std::size_t> parse_length(const std::optional<std::string>& text) {
  // No Content-Length means a zero-length body; anything but plain digits, or a number too large
  // for size_t, is rejected.
  if (!text) return 0;
  std::size_t value = 0;
  const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (ec != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return value;
}

bool wants_close(const ServerRequest& request) {
  const std::optional<std::string> connection = request.header("Connection");
  if (connection && same_name(*connection, "close")) return true;
  // HTTP/1.0 always closes after one response, even with a keep-alive Connection header.
  return request.version == "HTTP/1.0";
}

bool is_loopback_host(std::string_view host) {
  if (host == "localhost" || host == "[::1]") return true;
  asio::error_code ec;
  const asio::ip::address_v4 address = asio::ip::make_address_v4(std::string(host), ec);
  return !ec && address.is_loopback();
}

struct AbsoluteTarget {
  std::string host;  // as written, brackets kept for IPv6
  std::string port;
  std::string path;
};

std::optional<AbsoluteTarget> parse_absolute(std::string_view target) {
  constexpr std::string_view kPrefix = "http://";
  if (!target.starts_with(kPrefix)) return std::nullopt;
  target.remove_prefix(kPrefix.size());
  const std::size_t slash = target.find('/');
  const std::string_view authority = target.substr(0, slash);
  AbsoluteTarget parsed;
  parsed.path = slash == std::string_view::npos ? "/" : std::string(target.substr(slash));
  // The last colon marks a port only if no ']' follows it: "[::1]" keeps its brackets and gets
  // port 80, while "[::1]:8080" splits into "[::1]" and "8080".
  const std::size_t colon = authority.rfind(':');
  const bool has_port = colon != std::string_view::npos &&
                        authority.substr(colon).find(']') == std::string_view::npos;
  parsed.host = has_port ? authority.substr(0, colon) : authority;
  parsed.port = has_port ? std::string(authority.substr(colon + 1)) : "80";
  return parsed;
}

std::string head_text(const ServerResponse& response, bool close) {
  std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason + "\r\n";
  for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
  switch (response.framing) {
    case BodyFraming::kContentLength:
      // A Content-Length the handler set is kept as is and not checked against the body.
      if (!header_value(response.headers, "Content-Length")) {
        head += "Content-Length: " + std::to_string(response.body_bytes().size()) + "\r\n";
      }
      break;
    case BodyFraming::kChunked:
      head += "Transfer-Encoding: chunked\r\n";
      break;
    // No length is sent; the body ends when the connection closes, which serve() ensures for this
    // framing.
    case BodyFraming::kCloseDelimited:
      break;
  }
  if (close) head += "Connection: close\r\n";
  return head + "\r\n";
}

std::string frame_piece(std::string_view piece, BodyFraming framing) {
  if (framing != BodyFraming::kChunked) return std::string(piece);
  char size[32];
  // Chunk sizes are written in hex: a 300-byte piece gets the size line "12c".
  const auto end = std::to_chars(size, size + sizeof size, piece.size(), 16).ptr;
  return std::string(size, end) + "\r\n" + std::string(piece) + "\r\n";
}

}  // namespace

std::optional<std::string> header_value(const Headers& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (same_name(key, name)) return value;
  }
  return std::nullopt;
}

ServerResponse ServerResponse::status_only(int status, std::string reason) {
  ServerResponse response;
  response.status = status;
  response.reason = std::move(reason);
  return response;
}

ServerResponse ServerResponse::text(std::string body, int status, std::string reason) {
  ServerResponse response = status_only(status, std::move(reason));
  response.headers.emplace_back("Content-Type", "text/plain");
  response.body = std::move(body);
  return response;
}

ServerResponse ServerResponse::redirect(std::string location, int status, std::string reason) {
  ServerResponse response = status_only(status, std::move(reason));
  response.headers.emplace_back("Location", std::move(location));
  return response;
}

ServerResponse ServerResponse::hang() {
  ServerResponse response;
  response.never_answer = true;
  return response;
}

struct HttpServer::Impl {
  RequestHandler handler;
  ServerOptions options;
  // Guards requests and connections, which the io thread writes and test threads read.
  mutable std::mutex mutex;
  std::vector<ServerRequest> requests;
  std::size_t connections = 0;
  // Declared after the state above: coroutine frames that refer to it are
  // destroyed with the context, before that state goes.
  asio::io_context io;
  tcp::acceptor acceptor{io};
  std::uint16_t port = 0;
  std::thread thread;

  void record(const ServerRequest& request) {
    std::lock_guard lock(mutex);
    requests.push_back(request);
  }

  awaitable<void> accept_loop() {
    for (;;) {
      tcp::socket socket = co_await acceptor.async_accept(use_awaitable);
      {
        std::lock_guard lock(mutex);
        ++connections;
      }
      // Every connection runs as its own coroutine on the single io thread, so connections
      // interleave only at co_await points.
      asio::co_spawn(io, serve(std::move(socket)), asio::detached);
    }
  }

  awaitable<void> serve(tcp::socket socket) {
    try {
      // The buffer outlives each request, so bytes of a pipelined next request read along with the
      // current one are kept for the next pass.
      std::string buffer;
      for (;;) {
        std::optional<ServerRequest> request = co_await read_request(socket, buffer);
        if (!request) co_return;
        record(*request);
        if (options.mode == ServerMode::kForwardProxy) {
          if (std::optional<AbsoluteTarget> target = parse_absolute(request->target)) {
            // A forwarded request ends the connection; later requests on it are never read.
            co_await forward(socket, *request, *target);
            co_return;
          }
        }
        ServerResponse response = answer(*request);
        if (response.never_answer) {
          // A hang answers nothing and holds the connection until the client leaves.
          co_await drain_until_closed(socket);
          co_return;
        }
        if (response.stall_after_bytes) {
          co_await write_and_stall(socket, response);
          co_return;
        }
        const bool close =
            wants_close(*request) || response.framing == BodyFraming::kCloseDelimited;
        co_await write_response(socket, *request, response, close);
        if (close) {
          asio::error_code ignored;
          socket.shutdown(tcp::socket::shutdown_both, ignored);
          co_return;
        }
      }
    } catch (const std::exception&) {
      // The peer went away or the server is stopping; nothing to report.
    }
  }

  ServerResponse answer(const ServerRequest& request) {
    try {
      // A throwing handler becomes a 500 carrying the exception text, and the connection carries
      // on.
      return handler(request);
    } catch (const std::exception& e) {
      return ServerResponse::text(e.what(), 500, "Internal Server Error");
    }
  }

  awaitable<void> reply_error(tcp::socket& socket, int status, std::string reason) {
    ServerResponse response = ServerResponse::status_only(status, std::move(reason));
    // Error replies always carry Connection: close, and each caller ends the connection after
    // sending one.
    const std::string text = head_text(response, true);
    co_await asio::async_write(socket, asio::buffer(text), use_awaitable);
  }

  awaitable<std::optional<ServerRequest>> read_request(tcp::socket& socket, std::string& buffer) {
    asio::error_code ec;
    // The dynamic buffer's limit caps the head at max_header_bytes; running out before the blank
    // line gives not_found, answered with 431. head_end counts through the blank line.
    const std::size_t head_end = co_await asio::async_read_until(
        socket, asio::dynamic_buffer(buffer, options.max_header_bytes), "\r\n\r\n",
        asio::redirect_error(use_awaitable, ec));
    if (ec == asio::error::not_found) {
      co_await reply_error(socket, 431, "Request Header Fields Too Large");
      co_return std::nullopt;
    }
    if (ec) co_return std::nullopt;
    // Dropping two bytes keeps the CRLF of the last header line, so the final line parse_head sees
    // is empty and is skipped.
    std::optional<ServerRequest> request =
        parse_head(std::string_view(buffer).substr(0, head_end - 2));
    const std::optional<std::size_t> length =
        request ? parse_length(request->header("Content-Length")) : std::nullopt;
    if (!request || !length) {
      co_await reply_error(socket, 400, "Bad Request");
      co_return std::nullopt;
    }
    if (*length > options.max_body_bytes) {
      co_await reply_error(socket, 413, "Payload Too Large");
      co_return std::nullopt;
    }
    // The read of the head may already hold some or all of the body, so only the rest is read:
    // head_end 100, length 50 and 120 buffered bytes need 30 more.
    if (buffer.size() < head_end + *length) {
      co_await asio::async_read(socket, asio::dynamic_buffer(buffer),
                                asio::transfer_exactly(head_end + *length - buffer.size()),
                                use_awaitable);
    }
    request->body = buffer.substr(head_end, *length);
    // Only this request's bytes are removed, leaving any following request in the buffer.
    buffer.erase(0, head_end + *length);
    co_return request;
  }

  awaitable<void> write_response(tcp::socket& socket, const ServerRequest& request,
                                 const ServerResponse& response, bool close) {
    co_await asio::async_write(socket, asio::buffer(head_text(response, close)), use_awaitable);
    // A HEAD reply gets the head only, whose Content-Length still describes the full body.
    if (request.method == "HEAD") co_return;
    const std::string_view body = response.body_bytes();
    // chunk_size 0 sends the whole body in one write.
    const std::size_t step =
        response.chunk_size == 0 ? std::max<std::size_t>(body.size(), 1) : response.chunk_size;
    asio::steady_timer timer(io);
    for (std::size_t offset = 0; offset < body.size(); offset += step) {
      // The delay falls between pieces only, never before the first.
      if (offset > 0 && response.chunk_delay.count() > 0) {
        timer.expires_after(response.chunk_delay);
        co_await timer.async_wait(use_awaitable);
      }
      // Under chunked framing each piece becomes its own chunk with its own size line.
      const std::string piece = frame_piece(body.substr(offset, step), response.framing);
      co_await asio::async_write(socket, asio::buffer(piece), use_awaitable);
    }
    // The zero-size chunk ends a chunked body, after all pieces, even an empty body.
    if (response.framing == BodyFraming::kChunked) {
      co_await asio::async_write(socket, asio::buffer(std::string_view("0\r\n\r\n")),
                                 use_awaitable);
    }
  }

  awaitable<void> write_and_stall(tcp::socket& socket, const ServerResponse& response) {
    const std::string_view body = response.body_bytes();
    // Sends the head without Connection: close and only the first stall_after_bytes of the body,
    // as one chunk when chunked, then waits for the client to leave.
    const std::string text =
        head_text(response, false) +
        frame_piece(body.substr(0, *response.stall_after_bytes), response.framing);
    co_await asio::async_write(socket, asio::buffer(text), use_awaitable);
    co_await drain_until_closed(socket);
  }

  // Holds the connection open, answering nothing, until the client leaves.
  awaitable<void> drain_until_closed(tcp::socket& socket) {
    char scratch[1024];
    // Read data is discarded; the loop ends only when a read throws, and serve() swallows that
    // exception.
    for (;;) co_await socket.async_read_some(asio::buffer(scratch), use_awaitable);
  }

  // Forwards one absolute-form request to a loopback origin and relays the
  // answer until the origin closes. Anything beyond loopback is refused.
  awaitable<void> forward(tcp::socket& client, const ServerRequest& request,
                          const AbsoluteTarget& target) {
    if (!is_loopback_host(target.host)) {
      co_await reply_error(client, 502, "Bad Gateway");
      co_return;
    }
    std::string host = target.host;
    // Brackets are stripped for the resolver, so "[::1]" becomes "::1".
    if (host.starts_with('[')) host = host.substr(1, host.size() - 2);
    tcp::resolver resolver(io);
    const auto endpoints = co_await resolver.async_resolve(host, target.port, use_awaitable);
    tcp::socket upstream(io);
    co_await asio::async_connect(upstream, endpoints, use_awaitable);
    // Rewritten in origin form with the path only; Connection and Proxy-Connection are dropped and
    // Connection: close added, so the origin ends the relay by closing.
    std::string text = request.method + " " + target.path + " HTTP/1.1\r\n";
    for (const auto& [name, value] : request.headers) {
      if (same_name(name, "Proxy-Connection") || same_name(name, "Connection")) continue;
      text += name + ": " + value + "\r\n";
    }
    text += "Connection: close\r\n\r\n" + request.body;
    co_await asio::async_write(upstream, asio::buffer(text), use_awaitable);
    char relay[16 * 1024];
    for (;;) {
      asio::error_code ec;
      const std::size_t n = co_await upstream.async_read_some(
          asio::buffer(relay), asio::redirect_error(use_awaitable, ec));
      // Bytes read together with an error are still relayed before the loop ends; end of file from
      // the origin ends it like any error.
      if (n > 0) co_await asio::async_write(client, asio::buffer(relay, n), use_awaitable);
      if (ec) break;
    }
    asio::error_code ignored;
    client.shutdown(tcp::socket::shutdown_both, ignored);
  }
};

HttpServer::HttpServer(RequestHandler handler, ServerOptions options)
    : impl_(std::make_unique<Impl>()) {
  impl_->handler = std::move(handler);
  impl_->options = options;
  // Listens on loopback only, IPv6 or IPv4 as the options say.
  const asio::ip::address address = options.ipv6
                                        ? asio::ip::address(asio::ip::address_v6::loopback())
                                        : asio::ip::address(asio::ip::address_v4::loopback());
  // Port 0 lets the system pick; the bound port is read back below.
  const tcp::endpoint endpoint(address, 0);
  impl_->acceptor.open(endpoint.protocol());
  impl_->acceptor.bind(endpoint);
  impl_->acceptor.listen();
  impl_->port = impl_->acceptor.local_endpoint().port();
  // The accept coroutine is queued before the thread calls run(), so run() has work and does not
  // return at once.
  asio::co_spawn(impl_->io, impl_->accept_loop(), asio::detached);
  impl_->thread = std::thread([this] { impl_->io.run(); });
}

HttpServer::~HttpServer() {
  // stop() makes run() return without waiting for open connections; their coroutines are never
  // resumed.
  impl_->io.stop();
  impl_->thread.join();
}

std::uint16_t HttpServer::port() const { return impl_->port; }

std::string HttpServer::authority() const {
  // The host matches the family the acceptor was bound to, with IPv6 in brackets as a URL needs.
  const std::string host = impl_->options.ipv6 ? "[::1]" : "127.0.0.1";
  return host + ":" + std::to_string(impl_->port);
}

std::string HttpServer::url(std::string_view path) const {
  return "http://" + authority() + std::string(path);
}

std::vector<ServerRequest> HttpServer::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

std::size_t HttpServer::request_count() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests.size();
}

std::size_t HttpServer::connection_count() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->connections;
}

}  // namespace test_support
