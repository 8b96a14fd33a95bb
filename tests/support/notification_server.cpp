/*
 * Gives tests a private D-Bus session bus and a fake notification daemon on it that records each
 * Notify call. PrivateSessionBus forks dbus-daemon and reads its address from a pipe.
 * NotificationServer connects to that address from its own thread, registers the notifications
 * interface, claims the well-known name and then runs a GLib loop until it is destroyed. The
 * constructor waits for that thread to report ready or failure. Recorded notifications are guarded
 * by one mutex, and wait_for sleeps on the condition variable that record signals.
 * shared_notification_server builds both once and points DBUS_SESSION_BUS_ADDRESS at the private
 * bus.
 */
#include "tests/support/notification_server.h"

#include <gio/gio.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace test_support {
namespace {

constexpr const char* kIntrospection = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
  </interface>
</node>)";

// Arguments are read by position in the Notify signature; only app name, summary and body are
// recorded, and actions, hints and timeout are not read.
void handle_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                 GVariant* params, GDBusMethodInvocation* invocation, gpointer user_data) {
  auto* server = static_cast<NotificationServer*>(user_data);
  std::string name = method;
  if (name == "Notify") {
    const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
    guint32 replaces = 0;
    g_variant_get_child(params, 0, "&s", &app);
    g_variant_get_child(params, 1, "u", &replaces);
    g_variant_get_child(params, 2, "&s", &icon);
    g_variant_get_child(params, 3, "&s", &summary);
    g_variant_get_child(params, 4, "&s", &body);
    server->record({app, summary, body});
    static guint32 next_id = 0;
    // Ids start at 1 and rise by one per Notify across the process.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", ++next_id));
  } else if (name == "GetCapabilities") {
    const gchar* caps[] = {"body", nullptr};
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
  } else if (name == "GetServerInformation") {
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(ssss)", "test-notifications", "velmorika", "1.0", "1.2"));
  } else {
    // Other methods, such as CloseNotification, get an empty reply.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }
}

// Only method calls are handled; there are no property getters or setters.
const GDBusInterfaceVTable kVTable = {handle_call, nullptr, nullptr, {}};

}  // namespace

PrivateSessionBus::PrivateSessionBus() {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // The bus must not outlive a test that crashes.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // With --print-address=1 the daemon writes its address to stdout, which is now the pipe.
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile",
           "--print-address=1", static_cast<char*>(nullptr));
    // Reached only if exec failed; the parent then reads end of file and throws.
    _exit(127);
  }
  // Closing the write end lets read return 0 if the daemon dies, instead of blocking.
  close(out[1]);
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') address_ += c;
  close(out[0]);
  if (address_.empty()) throw std::runtime_error("dbus-daemon gave no address");
}

PrivateSessionBus::~PrivateSessionBus() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

NotificationServer::NotificationServer(const std::string& bus_address) {
  context_ = g_main_context_new();
  loop_ = g_main_loop_new(context_, FALSE);
  thread_ = std::thread([this, bus_address] { run(bus_address); });
  // Blocks until run has either claimed the bus name or failed; on failure the lock is dropped
  // before joining the thread.
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return ready_ || !failure_.empty(); });
  if (!failure_.empty()) {
    lock.unlock();
    thread_.join();
    throw std::runtime_error(failure_);
  }
}

NotificationServer::~NotificationServer() {
  g_main_loop_quit(loop_);
  if (thread_.joinable()) thread_.join();
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
}

void NotificationServer::run(const std::string& bus_address) {
  // Making the context this thread's default ties the connection's callbacks, including
  // handle_call, to the loop run here.
  g_main_context_push_thread_default(context_);
  GError* error = nullptr;
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
      bus_address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  GDBusNodeInfo* node = connection ? g_dbus_node_info_new_for_xml(kIntrospection, &error) : nullptr;
  // Each step runs only when the one before it succeeded, so error holds the first failure's
  // message.
  guint registration =
      node ? g_dbus_connection_register_object(connection, "/org/freedesktop/Notifications",
                                               node->interfaces[0], &kVTable, this, nullptr, &error)
           : 0;
  GVariant* reply =
      registration
          ? g_dbus_connection_call_sync(
                connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "RequestName", g_variant_new("(su)", "org.freedesktop.Notifications", 4u),
                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error)
          : nullptr;
  {
    std::lock_guard lock(mutex_);
    if (reply) {
      ready_ = true;
    } else {
      failure_ = std::string("notification server: ") + (error ? error->message : "failed");
    }
  }
  changed_.notify_all();
  // The loop runs only after a successful name request; on every path the objects made above are
  // then released in reverse order.
  if (reply) {
    g_variant_unref(reply);
    g_main_loop_run(loop_);
  }
  g_clear_error(&error);
  if (registration) g_dbus_connection_unregister_object(connection, registration);
  if (node) g_dbus_node_info_unref(node);
  if (connection) {
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
  }
  g_main_context_pop_thread_default(context_);
}

void NotificationServer::record(RecordedNotification n) {
  {
    std::lock_guard lock(mutex_);
    notifications_.push_back(std::move(n));
  }
  // Wakes wait_for callers so they recheck the count.
  changed_.notify_all();
}

std::vector<RecordedNotification> NotificationServer::notifications() const {
  std::lock_guard lock(mutex_);
  return notifications_;
}

void NotificationServer::clear() {
  std::lock_guard lock(mutex_);
  notifications_.clear();
}

bool NotificationServer::wait_for(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  // True once at least count notifications are held since the last clear; false on timeout.
  return changed_.wait_for(lock, limit, [&] { return notifications_.size() >= count; });
}

NotificationServer& shared_notification_server() {
  // Leaked on purpose: destroying them at exit could race libnotify's own
  // static teardown; the bus dies with the process (parent-death signal).
  static PrivateSessionBus* bus = [] {
    auto* b = new PrivateSessionBus();
    // Set before the server starts, so later session-bus connections in this process go to the
    // private bus.
    setenv("DBUS_SESSION_BUS_ADDRESS", b->address().c_str(), 1);
    return b;
  }();
  static NotificationServer* server = new NotificationServer(bus->address());
  return *server;
}

}  // namespace test_support
