/*
 * Receives raw print data over loopback with one background thread: serve() polls a wake pipe, the
 * listener and every open connection together, collecting each connection's bytes until the peer
 * closes. It then stores them as one document under mutex_ and wakes the waiters on arrived_. The
 * destructor signals the pipe and joins the thread before closing any descriptor, so serve() never
 * polls a closed one.
 */
#include "tests/support/fake_printer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>

namespace test_support {
namespace {

// Appends errno's text, so it must be called straight after the failing system call, before
// anything else can change errno.
[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error("fake printer: " + what + ": " + std::strerror(errno));
}

}  // namespace

FakePrinter::FakePrinter() {
  listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) fail("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;  // any free port: tests run in parallel
  socklen_t length = sizeof address;
  if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) fail("bind");
  if (listen(listen_fd_, 16) != 0) fail("listen");
  // Port 0 lets the system pick; getsockname reads back the port actually bound, which
  // device_uri() then reports.
  if (getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    fail("getsockname");
  }
  port_ = ntohs(address.sin_port);
  int wake[2];
  if (pipe2(wake, O_CLOEXEC) != 0) fail("pipe");
  wake_read_ = wake[0];
  wake_write_ = wake[1];
  thread_ = std::thread([this] { serve(); });
}

FakePrinter::~FakePrinter() {
  const char stop = 's';
  [[maybe_unused]] auto ignored = write(wake_write_, &stop, 1);
  thread_.join();
  close(listen_fd_);
  close(wake_read_);
  close(wake_write_);
}

std::string FakePrinter::device_uri() const {
  return "socket://127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> FakePrinter::documents() const {
  std::lock_guard lock(mutex_);
  return documents_;
}

std::vector<std::string> FakePrinter::wait_for_documents(std::size_t count,
                                                         std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // The wait's result is ignored: after a timeout fewer than count documents come back, so callers
  // must check the size.
  arrived_.wait_for(lock, timeout, [&] { return documents_.size() >= count; });
  return documents_;
}

// One thread serves every connection: a document ends when the sender
// closes its side, and then the printer closes too, as a real one does.
void FakePrinter::serve() {
  std::map<int, std::string> open;  // connection -> bytes so far
  for (;;) {
    // Rebuilt on every pass because connections come and go; index 0 is always the wake pipe, 1
    // the listener, and connections start at 2.
    std::vector<pollfd> fds{{wake_read_, POLLIN, 0}, {listen_fd_, POLLIN, 0}};
    for (const auto& [fd, bytes] : open) fds.push_back({fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Any event on the wake pipe ends serving; connections still open are closed without becoming
    // documents.
    if (fds[0].revents != 0) break;
    if (fds[1].revents & POLLIN) {
      const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) open.emplace(fd, std::string());
    }
    for (std::size_t i = 2; i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      char buffer[65536];
      // End of input or a read failure other than EINTR ends the document, so a connection that
      // sent nothing still yields an empty one.
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        open[fds[i].fd].append(buffer, static_cast<std::size_t>(got));
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
      close(fds[i].fd);
      {
        std::lock_guard lock(mutex_);
        documents_.push_back(std::move(open[fds[i].fd]));
      }
      open.erase(fds[i].fd);
      arrived_.notify_all();
    }
  }
  for (const auto& [fd, bytes] : open) close(fd);
}

}  // namespace test_support
