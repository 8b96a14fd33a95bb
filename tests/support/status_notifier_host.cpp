/*
 * Runs a GLib main loop on a thread of its own with a private GMainContext and exports a
 * StatusNotifierWatcher object there, whose callbacks feed registrations and dbusmenu signal
 * counts into members guarded by mutex_. The constructor blocks until that thread reports ready or
 * failed, so connection_ is set before any test-thread call uses it. Reads and clicks from the
 * test thread are synchronous calls on the same connection, bounded by kCallTimeoutMs, and each
 * gives nothing when it fails. The destructor quits the loop, and the thread then undoes the
 * subscription, the object and the connection it made, in reverse order.
 */
#include "tests/support/status_notifier_host.h"

#include <gio/gio.h>

#include <stdexcept>

namespace test_support {
namespace {

constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";
constexpr const char* kItem = "org.kde.StatusNotifierItem";
constexpr const char* kMenu = "com.canonical.dbusmenu";
// Bounds each synchronous call, so an item that never answers fails a test after ten seconds
// instead of blocking it.
constexpr int kCallTimeoutMs = 10000;

// Only the watcher interface is exported, and only interfaces[0] of this node is registered.
constexpr const char* kIntrospection = R"xml(
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  </interface>
</node>)xml";

void handle_call(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                 const gchar* method, GVariant* params, GDBusMethodInvocation* invocation,
                 gpointer self) {
  // RegisterStatusNotifierHost and any other method get an empty success reply. A refused
  // registration returns AccessDenied instead, returning early so the invocation is answered only
  // once.
  if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
    const gchar* service = nullptr;
    // "&s" borrows the string from params for this callback only; on_register copies it into
    // std::string.
    g_variant_get(params, "(&s)", &service);
    if (!static_cast<StatusNotifierHost*>(self)->on_register(sender, service))
      return g_dbus_method_invocation_return_dbus_error(
          invocation, "org.freedesktop.DBus.Error.AccessDenied", "registrations refused");
  }
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                       const gchar* name, GError**, gpointer) {
  // The host always reports itself registered; RegisteredStatusNotifierItems, the remaining
  // property, reads as an empty list however many items have registered.
  if (g_strcmp0(name, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
  if (g_strcmp0(name, "ProtocolVersion") == 0) return g_variant_new_int32(0);
  return g_variant_new_strv(nullptr, 0);
}

// No set_property handler is given, so the properties are read-only.
const GDBusInterfaceVTable kVTable = {handle_call, get_property, nullptr, {}};

void on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
               GVariant*, gpointer self) {
  // The subscription matches the dbusmenu interface from any sender and path; only the signal's
  // name is counted.
  static_cast<StatusNotifierHost*>(self)->on_menu_signal(name);
}

// The child of a reply, owned by the caller; nothing when there is no reply.
GVariant* first_child(GVariant* reply) {
  if (!reply) return nullptr;
  // Takes over the reply and unrefs it once the child is taken, so callers can pass call()'s
  // result straight in.
  GVariant* child = g_variant_get_child_value(reply, 0);
  g_variant_unref(reply);
  return child;
}

}  // namespace

StatusNotifierHost::StatusNotifierHost(const std::string& bus_address) {
  context_ = g_main_context_new();
  // The loop and context exist before the thread starts, so the destructor can always quit and
  // unref them.
  loop_ = g_main_loop_new(context_, FALSE);
  thread_ = std::thread([this, bus_address] { run(bus_address); });
  std::unique_lock lock(mutex_);
  // run sets ready_ or failure_ under mutex_ before notifying, so this predicate cannot miss the
  // wakeup.
  started_.wait(lock, [this] { return ready_ || !failure_.empty(); });
  if (!failure_.empty()) {
    // A failed thread returns without running the loop, so the join ends promptly; no destructor
    // runs after a constructor throws, so the join has to happen here.
    lock.unlock();
    thread_.join();
    throw std::runtime_error(failure_);
  }
}

StatusNotifierHost::~StatusNotifierHost() {
  // Quitting lets run go on to its teardown; the loop and context are released only after the
  // join, because run still uses them until then.
  g_main_loop_quit(loop_);
  if (thread_.joinable()) thread_.join();
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
}

void StatusNotifierHost::run(const std::string& bus_address) {
  // Pushing the context makes the method calls and signals of this connection dispatch on this
  // thread's loop rather than on the global default context.
  g_main_context_push_thread_default(context_);
  GError* error = nullptr;
  // A raw address needs MESSAGE_BUS_CONNECTION so the connection registers with the bus and gets a
  // unique name, which RequestName and item replies require.
  connection_ = g_dbus_connection_new_for_address_sync(
      bus_address.c_str(),
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  // Each step runs only if the one before it succeeded, so error holds the first failure for
  // failure_.
  GDBusNodeInfo* node =
      connection_ ? g_dbus_node_info_new_for_xml(kIntrospection, &error) : nullptr;
  guint registration =
      node ? g_dbus_connection_register_object(connection_, "/StatusNotifierWatcher",
                                               node->interfaces[0], &kVTable, this, nullptr, &error)
           : 0;
  guint subscription = registration ? g_dbus_connection_signal_subscribe(
                                          connection_, nullptr, kMenu, nullptr, nullptr, nullptr,
                                          G_DBUS_SIGNAL_FLAGS_NONE, on_signal, this, nullptr)
                                    : 0;
  {
    std::lock_guard lock(mutex_);
    // ready_ only when every step, up to and including the subscription, worked.
    if (subscription)
      ready_ = true;
    else
      failure_ = std::string("status notifier host: ") + (error ? error->message : "failed");
  }
  started_.notify_all();
  // Blocks here until the destructor quits the loop.
  if (subscription) g_main_loop_run(loop_);
  g_clear_error(&error);
  if (subscription) g_dbus_connection_signal_unsubscribe(connection_, subscription);
  if (registration) g_dbus_connection_unregister_object(connection_, registration);
  if (node) g_dbus_node_info_unref(node);
  if (connection_) {
    // Closing the connection drops it from the bus, which also frees the watcher's name if it is
    // still owned.
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
  }
  g_main_context_pop_thread_default(context_);
}

void StatusNotifierHost::start_watcher() {
  GVariant* reply =
      first_child(call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                       "RequestName", g_variant_new("(su)", kWatcher, 4u), "(u)"));
  const guint32 outcome = reply ? g_variant_get_uint32(reply) : 0;
  if (reply) g_variant_unref(reply);
  // Only an outcome of 1 is accepted; a failed call counts as 0 and throws as well.
  if (outcome != 1) throw std::runtime_error("the watcher's name could not be owned");
}

void StatusNotifierHost::stop_watcher() {
  GVariant* reply = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "ReleaseName", g_variant_new("(s)", kWatcher), "(u)");
  if (reply) g_variant_unref(reply);
}

void StatusNotifierHost::refuse_registrations(bool refuse) {
  // Locked because on_register reads refusing_ on the host's thread.
  std::lock_guard lock(mutex_);
  refusing_ = refuse;
}

bool StatusNotifierHost::on_register(const std::string& sender, const std::string& service) {
  // A path alone names an object of the caller; otherwise the service is a
  // bus name with the item at the usual path.
  ItemAddress item = service.starts_with("/") ? ItemAddress{sender, service}
                                              : ItemAddress{service, "/StatusNotifierItem"};
  std::lock_guard lock(mutex_);
  // A refused item is dropped, so registrations() only lists accepted ones.
  if (refusing_) return false;
  registrations_.push_back(std::move(item));
  return true;
}

void StatusNotifierHost::on_menu_signal(const std::string& name) {
  std::lock_guard lock(mutex_);
  // operator[] starts a name not seen before at 0.
  ++menu_signals_[name];
}

std::vector<ItemAddress> StatusNotifierHost::registrations() const {
  std::lock_guard lock(mutex_);
  return registrations_;
}

int StatusNotifierHost::menu_signals(const std::string& name) const {
  std::lock_guard lock(mutex_);
  // find rather than operator[], so asking about an unseen name inserts nothing and returns 0.
  auto found = menu_signals_.find(name);
  return found == menu_signals_.end() ? 0 : found->second;
}

GVariant* StatusNotifierHost::call(const std::string& bus_name, const std::string& path,
                                   const char* interface, const char* method, GVariant* params,
                                   const char* reply_type) const {
  // Runs on the calling thread over the connection the loop thread also uses. It returns the reply
  // owned by the caller, or null on any error, timeout or reply-type mismatch, with the error
  // itself discarded.
  return g_dbus_connection_call_sync(connection_, bus_name.c_str(), path.c_str(), interface, method,
                                     params, reply_type ? G_VARIANT_TYPE(reply_type) : nullptr,
                                     G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr);
}

bool StatusNotifierHost::item_on_bus(const ItemAddress& item) const {
  // Asks the bus daemon, not the item, so the answer comes back even after the item's process has
  // gone.
  GVariant* reply =
      first_child(call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                       "NameHasOwner", g_variant_new("(s)", item.bus_name.c_str()), "(b)"));
  const bool owned = reply && g_variant_get_boolean(reply);
  if (reply) g_variant_unref(reply);
  return owned;
}

GVariant* StatusNotifierHost::item_property(const ItemAddress& item, const char* name) const {
  // The Get reply is a tuple holding a variant; first_child peels the tuple and
  // g_variant_get_variant the variant, leaving the inner value owned by the caller.
  GVariant* boxed = first_child(call(item.bus_name, item.path, "org.freedesktop.DBus.Properties",
                                     "Get", g_variant_new("(ss)", kItem, name), "(v)"));
  if (!boxed) return nullptr;
  GVariant* value = g_variant_get_variant(boxed);
  g_variant_unref(boxed);
  return value;
}

std::optional<std::string> StatusNotifierHost::string_property(const ItemAddress& item,
                                                               const char* name) const {
  GVariant* value = item_property(item, name);
  if (!value) return std::nullopt;
  std::optional<std::string> text;
  // Object paths are read as text too, which is how menu_path reads the Menu property; a value of
  // any other type gives nothing although the call succeeded.
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ||
      g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH))
    text = g_variant_get_string(value, nullptr);
  g_variant_unref(value);
  return text;
}

std::optional<bool> StatusNotifierHost::bool_property(const ItemAddress& item,
                                                      const char* name) const {
  GVariant* value = item_property(item, name);
  if (!value) return std::nullopt;
  std::optional<bool> flag;
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) flag = g_variant_get_boolean(value);
  g_variant_unref(value);
  return flag;
}

std::vector<IconPixmap> StatusNotifierHost::icon_pixmaps(const ItemAddress& item) const {
  std::vector<IconPixmap> out;
  GVariant* value = item_property(item, "IconPixmap");
  if (!value) return out;
  // Any other shape yields an empty list, the same as a failed call.
  if (g_variant_is_of_type(value, G_VARIANT_TYPE("a(iiay)"))) {
    GVariantIter iter;
    g_variant_iter_init(&iter, value);
    gint32 width = 0, height = 0;
    GVariant* bytes = nullptr;
    while (g_variant_iter_next(&iter, "(ii@ay)", &width, &height, &bytes)) {
      gsize size = 0;
      // Element size 1 reads the bytes in place, and they are copied into the vector before bytes
      // is unreffed.
      auto* data = static_cast<const std::uint8_t*>(g_variant_get_fixed_array(bytes, &size, 1));
      out.push_back({width, height, std::vector<std::uint8_t>(data, data + size)});
      g_variant_unref(bytes);
    }
  }
  g_variant_unref(value);
  return out;
}

std::optional<std::string> StatusNotifierHost::tooltip_title(const ItemAddress& item) const {
  GVariant* value = item_property(item, "ToolTip");
  if (!value) return std::nullopt;
  std::optional<std::string> title;
  // Only the third field is kept; the nullptr targets skip the others, and the borrowed text is
  // copied into title before value is unreffed.
  if (g_variant_is_of_type(value, G_VARIANT_TYPE("(sa(iiay)ss)"))) {
    const gchar* text = nullptr;
    g_variant_get(value, "(&sa(iiay)&ss)", nullptr, nullptr, &text, nullptr);
    title = text;
  }
  g_variant_unref(value);
  return title;
}

std::optional<std::string> StatusNotifierHost::menu_path(const ItemAddress& item) const {
  return string_property(item, "Menu");
}

std::vector<MenuEntry> StatusNotifierHost::menu(const ItemAddress& item) const {
  std::vector<MenuEntry> entries;
  auto path = menu_path(item);
  if (!path) return entries;
  const gchar* every_property[] = {nullptr};
  GVariant* reply = call(item.bus_name, *path, kMenu, "GetLayout",
                         g_variant_new("(ii^as)", 0, -1, every_property), "(u(ia{sv}av))");
  if (!reply) return entries;
  GVariant* children = nullptr;
  g_variant_get(reply, "(u(ia{sv}@av))", nullptr, nullptr, nullptr, &children);
  GVariantIter iter;
  g_variant_iter_init(&iter, children);
  for (GVariant* boxed; (boxed = g_variant_iter_next_value(&iter));) {
    // Each child of the layout comes wrapped in a variant, which is unwrapped before it is read as
    // (ia{sv}av).
    GVariant* child = g_variant_get_variant(boxed);
    MenuEntry entry;
    GVariant* props = nullptr;
    g_variant_get(child, "(i@a{sv}av)", &entry.id, &props, nullptr);
    const gchar* label = nullptr;
    if (g_variant_lookup(props, "label", "&s", &label)) entry.label = label;
    gboolean enabled = TRUE;
    // A missing key keeps MenuEntry's default: an empty label, or enabled set to true.
    if (g_variant_lookup(props, "enabled", "b", &enabled)) entry.enabled = enabled;
    entries.push_back(entry);
    g_variant_unref(props);
    g_variant_unref(child);
    g_variant_unref(boxed);
  }
  g_variant_unref(children);
  g_variant_unref(reply);
  return entries;
}

bool StatusNotifierHost::call_item(const ItemAddress& item, const char* method,
                                   GVariant* params) const {
  // With no reply type given, any successful reply counts as true, whatever it holds.
  GVariant* reply = call(item.bus_name, item.path, kItem, method, params, nullptr);
  if (reply) g_variant_unref(reply);
  return reply != nullptr;
}

bool StatusNotifierHost::activate(const ItemAddress& item) const {
  // Activation at coordinates 0, 0.
  return call_item(item, "Activate", g_variant_new("(ii)", 0, 0));
}

bool StatusNotifierHost::secondary_activate(const ItemAddress& item) const {
  return call_item(item, "SecondaryActivate", g_variant_new("(ii)", 0, 0));
}

bool StatusNotifierHost::scroll(const ItemAddress& item) const {
  // A fixed delta of 120 on the vertical axis.
  return call_item(item, "Scroll", g_variant_new("(is)", 120, "vertical"));
}

GVariant* StatusNotifierHost::menu_call(const ItemAddress& item, const char* method,
                                        GVariant* params, std::string* error) const {
  auto path = menu_path(item);
  if (!path) {
    // Without a path, params never reaches a call that would consume it, so it is sunk and
    // released here; otherwise a floating params would leak.
    if (params) g_variant_unref(g_variant_ref_sink(params));
    if (error) *error = "no menu path";
    return nullptr;
  }
  GError* failure = nullptr;
  // Unlike call, this keeps the GError so its message can be handed back through error.
  GVariant* reply = g_dbus_connection_call_sync(
      connection_, item.bus_name.c_str(), path->c_str(), kMenu, method, params, nullptr,
      G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &failure);
  if (failure) {
    if (error) *error = failure->message;
    g_error_free(failure);
  }
  return reply;
}

bool StatusNotifierHost::click(const ItemAddress& item, int entry) const {
  auto path = menu_path(item);
  if (!path) return false;
  // A "clicked" event with an empty string as its data and 0 as its timestamp.
  GVariant* reply =
      call(item.bus_name, *path, kMenu, "Event",
           g_variant_new("(isvu)", entry, "clicked", g_variant_new_string(""), 0u), nullptr);
  if (reply) g_variant_unref(reply);
  return reply != nullptr;
}

}  // namespace test_support
