#pragma once
// A loopback port that refuses every connection, for tests of unreachable
// servers. The port stays bound (never listening) while the object lives,
// so no other test running in parallel can be handed it; a port merely
// released after use can be, and then something answers there after all.
#include <cstdint>
#include <string>
#include <string_view>

namespace test_support {

class RefusedPort {
 public:
  RefusedPort();  // throws std::runtime_error when no port can be bound
  ~RefusedPort();
  RefusedPort(const RefusedPort&) = delete;
  RefusedPort& operator=(const RefusedPort&) = delete;

  std::uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>" + path.
  std::string url(std::string_view path = "/") const;

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace test_support
