#pragma once
// A network printer for the tests: a raw socket listener on 127.0.0.1 (the
// kind of device a CUPS "socket://" queue prints to) that keeps the bytes of
// each connection as one received document. CUPS writes nothing for a raw
// job sent to a file: device, so this is where tests see what was printed.
//
//   FakePrinter printer;
//   daemon.add_queue("Receipt", printer.device_uri());
//   ... print ...
//   auto docs = printer.wait_for_documents(1);
//   EXPECT_EQ(docs[0], expected_bytes);
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

class FakePrinter {
 public:
  // Listens at once on a port the system picks; throws when it cannot.
  FakePrinter();
  ~FakePrinter();
  FakePrinter(const FakePrinter&) = delete;
  FakePrinter& operator=(const FakePrinter&) = delete;

  int port() const { return port_; }
  // "socket://127.0.0.1:<port>", for lpadmin -v.
  std::string device_uri() const;

  // Each connection that has ended, as its bytes, in the order they ended.
  std::vector<std::string> documents() const;

  // Waits until at least count documents have arrived or the timeout has
  // passed, then returns what has arrived.
  std::vector<std::string> wait_for_documents(
      std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;

 private:
  void serve();

  int listen_fd_ = -1;
  int wake_read_ = -1;
  int wake_write_ = -1;
  int port_ = 0;
  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::vector<std::string> documents_;
  std::thread thread_;
};

}  // namespace test_support
