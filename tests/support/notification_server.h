#pragma once
// A private D-Bus session bus and a small freedesktop notification server on
// it that records every Notify call, so tests can observe real notifications.
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;

namespace test_support {

struct RecordedNotification {
  std::string app_name;
  std::string title;
  std::string body;
};

class PrivateSessionBus {
 public:
  PrivateSessionBus();  // starts dbus-daemon --session; throws when it can't
  ~PrivateSessionBus();
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

class NotificationServer {
 public:
  explicit NotificationServer(const std::string& bus_address);  // owns the name before returning
  ~NotificationServer();
  NotificationServer(const NotificationServer&) = delete;
  NotificationServer& operator=(const NotificationServer&) = delete;

  std::vector<RecordedNotification> notifications() const;
  void clear();
  // Waits (bounded) until at least `count` notifications were recorded.
  bool wait_for(std::size_t count,
                std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

  // Called on the server's thread.
  void record(RecordedNotification n);

 private:
  void run(const std::string& bus_address);

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<RecordedNotification> notifications_;
  bool ready_ = false;
  std::string failure_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::thread thread_;
};

// One bus and server per test process: the session bus address is read by
// GLib once per process, so every test of the process must share them. Sets
// DBUS_SESSION_BUS_ADDRESS on first use, before anything connects.
NotificationServer& shared_notification_server();

}  // namespace test_support
