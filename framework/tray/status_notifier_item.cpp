/*
 * Publishes the tray icon as a StatusNotifierItem over a session-bus connection of its own and
 * registers it with the watcher whenever one is present. create constructs the item, then start
 * owns a per-process bus name, exports the item and dbusmenu objects and watches the watcher's
 * name. The bus callbacks reach the item through heap weak pointers, so they stop once it is
 * destroyed. watcher_appeared sends the registration asynchronously; registered and
 * watcher_vanished feed set_shown, which reports to on_shown. remove cancels pending calls,
 * unexports both objects and closes the connection, and runs only once.
 */
#include "framework/tray/status_notifier_item.h"

#include <unistd.h>

#include <atomic>

#include "framework/panic.h"

namespace fw {
namespace {

constexpr const char* kInterface = "org.kde.StatusNotifierItem";
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
// The bus answers at once; a bus that does not must not hold up start-up
// for long, the XEmbed icon stands in then.
constexpr int kRequestNameTimeoutMs = 5000;

// Describes the item interface to GDBus: property() serves the properties listed and handle_call
// receives the methods.
constexpr const char* kIntrospection = R"xml(
<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i"/><arg name="y" type="i"/></method>
    <method name="Activate"><arg name="x" type="i"/><arg name="y" type="i"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i"/><arg name="y" type="i"/></method>
    <method name="Scroll"><arg name="delta" type="i"/><arg name="orientation" type="s"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

using Weak = std::weak_ptr<StatusNotifierItem>;

// GDBus object callbacks. self is the raw item pointer given at registration, and remove
// unregisters the object before the item is destroyed.
void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
             GVariant* params, GDBusMethodInvocation* invocation, gpointer self) {
  static_cast<StatusNotifierItem*>(self)->handle_call(method, params, invocation);
}

GVariant* on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                          const gchar* name, GError**, gpointer self) {
  return static_cast<StatusNotifierItem*>(self)->property(name);
}

// No set_property handler, so every property stays read-only.
const GDBusInterfaceVTable kVTable = {on_call, on_get_property, nullptr, {}};

GDBusInterfaceInfo* interface_info() {
  // Parsed once per process and kept for its lifetime; if parsing fails this returns null and
  // start reports the error.
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  return node ? g_dbus_node_info_lookup_interface(node, kInterface) : nullptr;
}

// The protocol's pixmaps are ARGB32 in network byte order.
std::vector<std::uint8_t> argb_of(const Image& image) {
  std::vector<std::uint8_t> out(image.rgba.size());
  // Moves alpha to the front of each pixel: RGBA bytes 10 20 30 FF become FF 10 20 30.
  for (size_t at = 0; at + 3 < image.rgba.size(); at += 4) {
    out[at] = image.rgba[at + 3];
    out[at + 1] = image.rgba[at];
    out[at + 2] = image.rgba[at + 1];
    out[at + 3] = image.rgba[at + 2];
  }
  return out;
}

GVariant* pixmaps(const std::vector<std::uint8_t>& argb, int width, int height) {
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("a(iiay)"));
  // An empty pixel buffer gives an empty list rather than a pixmap with no data.
  if (!argb.empty())
    g_variant_builder_add(
        &list, "(ii@ay)", width, height,
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1));
  return g_variant_builder_end(&list);
}

// An empty a(iiay), for the pixmap properties the item leaves unset.
GVariant* no_pixmaps() { return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0); }

// A name of the form hosts expect, unique per process and item.
std::string item_bus_name() {
  // The counter keeps names apart between items of one process; for example, the second item of
  // process 4321 ends in "-4321-2".
  static std::atomic<int> count{0};
  return "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++count);
}

Result<GObjectPtr<GDBusConnection>> session_bus() {
  GErrorHolder err;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &err.out);
  if (!address) return error("no session bus: " + err.message());
  // A connection of its own: the shared one ends the process when the bus
  // goes, and a till must not stop for its tray.
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
      address,
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &err.out);
  // The address is freed whether or not the connection was made.
  g_free(address);
  if (!connection) return error("the session bus could not be reached: " + err.message());
  return GObjectPtr<GDBusConnection>(connection);
}

// Destroy notifier for the Weak handed to the name watch; it runs when the watch is removed.
void drop_weak(gpointer data) { delete static_cast<Weak*>(data); }

}  // namespace

Result<std::shared_ptr<StatusNotifierItem>> StatusNotifierItem::create(
    StatusNotifierItemSettings settings, Menu menu) {
  // The item is held by a shared_ptr before start because start calls weak_from_this, which needs
  // an owner. The private constructor rules out make_shared.
  std::shared_ptr<StatusNotifierItem> item(
      new StatusNotifierItem(std::move(settings), std::move(menu)));
  // If start fails the item is destroyed here, and the destructor's remove undoes whatever start
  // had already done.
  TRY(item->start());
  return item;
}

// argb_of reads settings_.icon, which works because settings_ is declared, and so initialised,
// before argb_.
StatusNotifierItem::StatusNotifierItem(StatusNotifierItemSettings settings, Menu menu)
    : settings_(std::move(settings)),
      argb_(argb_of(settings_.icon)),
      menu_(std::move(menu),
            [this](const std::string& id) {
              if (settings_.on_menu_event) {
                TrayMenuEvent event{id};
                fatal_on_panic([&] { settings_.on_menu_event(event); });
              }
            }),
      cancel_(g_cancellable_new()) {}

// A dropped item still leaves the bus even if nobody called remove.
StatusNotifierItem::~StatusNotifierItem() { remove(); }

Status StatusNotifierItem::start() {
  auto connection = TRY(session_bus());
  connection_ = std::move(connection);

  bus_name_ = item_bus_name();
  GErrorHolder err;
  // With flag 4 the name is not queued, so the reply tells at once whether the name is owned.
  GVariant* reply = g_dbus_connection_call_sync(
      connection_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "RequestName", g_variant_new("(su)", bus_name_.c_str(), 4u /* do not queue */),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kRequestNameTimeoutMs, nullptr, &err.out);
  if (!reply) return error("the tray item's bus name could not be owned: " + err.message());
  guint32 outcome = 0;
  g_variant_get(reply, "(u)", &outcome);
  g_variant_unref(reply);
  // Any reply other than 1, primary owner, means the name did not become this connection's.
  if (outcome != 1) return error("the tray item's bus name is taken: " + bus_name_);

  GDBusInterfaceInfo* info = interface_info();
  if (!info) return error("the tray item interface could not be described");
  // this is passed raw; remove, which the destructor runs at the latest, unregisters the object
  // first.
  registration_ = g_dbus_connection_register_object(connection_.get(), kItemPath, info, &kVTable,
                                                    this, nullptr, &err.out);
  if (!registration_) return error("the tray item could not be exported: " + err.message());
  TRY(menu_.export_on(connection_.get(), kMenuPath));

  // The appear callback also runs when the watcher is already on the bus, so registration follows
  // right after start.
  watch_ = g_bus_watch_name_on_connection(
      connection_.get(), kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, gpointer data) {
        if (auto self = static_cast<Weak*>(data)->lock()) self->watcher_appeared();
      },
      [](GDBusConnection*, const gchar*, gpointer data) {
        if (auto self = static_cast<Weak*>(data)->lock()) self->watcher_vanished();
      },
      new Weak(weak_from_this()), drop_weak);
  return {};
}

void StatusNotifierItem::watcher_appeared() {
  // Each call carries its own heap Weak, which the reply callback takes into a unique_ptr and
  // frees.
  g_dbus_connection_call(
      connection_.get(), kWatcherName, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
      g_variant_new("(s)", bus_name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, cancel_.get(),
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Weak> weak(static_cast<Weak*>(data));
        GErrorHolder err;
        GVariant* reply =
            g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &err.out);
        if (reply) g_variant_unref(reply);
        // A cancelled call means remove ran, so the item is not touched and may already be gone.
        if (err.out && g_error_matches(err.out, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
        // A refused registration reports not shown, and the fallback then takes the tray.
        if (auto self = weak->lock()) self->registered(reply != nullptr);
      },
      new Weak(weak_from_this()));
}

void StatusNotifierItem::watcher_vanished() { set_shown(false); }

void StatusNotifierItem::registered(bool ok) {
  // A reply that arrives after remove must not report the item as shown again.
  if (!removed_) set_shown(ok);
}

void StatusNotifierItem::set_shown(bool shown) {
  // Reported on every call, not only on a change; a watcher that comes back reports true again.
  shown_ = shown;
  if (settings_.on_shown) fatal_on_panic([&] { settings_.on_shown(shown); });
}

void StatusNotifierItem::set_menu(Menu menu) {
  if (!removed_) menu_.set_menu(std::move(menu));
}

void StatusNotifierItem::set_tooltip(const std::string& text) {
  if (removed_) return;
  tooltip_ = text;
  // Hosts read the ToolTip property again after NewToolTip.
  emit("NewToolTip", nullptr);
}

void StatusNotifierItem::remove() {
  // Runs once: the destructor calls it again after an explicit remove.
  if (removed_) return;
  removed_ = true;
  // Cancelling first makes any registration still in flight end as CANCELLED, which its callback
  // ignores.
  g_cancellable_cancel(cancel_.get());
  // Unwatching runs drop_weak on the watch's Weak.
  if (watch_) g_bus_unwatch_name(watch_);
  watch_ = 0;
  // Both objects are unexported before the connection closes.
  menu_.unexport();
  if (registration_) g_dbus_connection_unregister_object(connection_.get(), registration_);
  registration_ = 0;
  if (connection_) {
    // Leaving the bus drops the name, which is how the watcher learns the
    // item is gone; flushed so it does before the process ends.
    g_dbus_connection_flush_sync(connection_.get(), nullptr, nullptr);
    g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
  }
  shown_ = false;
}

void StatusNotifierItem::handle_call(const std::string& method, GVariant*,
                                     GDBusMethodInvocation* invocation) {
  // Only the primary activation means something: it is how these hosts
  // open an application from its item, where an XEmbed tray has the double
  // click. The secondary click and the scroll wheel do nothing; the menu is
  // read over dbusmenu, so ContextMenu has nothing to show either.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  // With item_is_menu the host opens the menu itself and Activate is ignored. Otherwise it reaches
  // the program as a left double click, the same event the XEmbed path reports.
  if (method == "Activate" && !settings_.item_is_menu && settings_.on_icon_event) {
    TrayIconEvent event{TrayIconEventKind::double_click, MouseButton::left};
    fatal_on_panic([&] { settings_.on_icon_event(event); });
  }
}

// Returns a new GVariant on each read, and GDBus takes it.
GVariant* StatusNotifierItem::property(const std::string& name) const {
  if (name == "Category") return g_variant_new_string("ApplicationStatus");
  if (name == "Id") return g_variant_new_string(settings_.id.c_str());
  if (name == "Title") return g_variant_new_string(settings_.title.c_str());
  if (name == "Status") return g_variant_new_string("Active");
  if (name == "WindowId") return g_variant_new_int32(0);
  if (name == "IconPixmap") return pixmaps(argb_, settings_.icon.width, settings_.icon.height);
  if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") return no_pixmaps();
  if (name == "ToolTip")
    return g_variant_new("(s@a(iiay)ss)", "", no_pixmaps(), tooltip_.c_str(), "");
  if (name == "ItemIsMenu") return g_variant_new_boolean(settings_.item_is_menu);
  // Points hosts at the dbusmenu object that start exported at kMenuPath.
  if (name == "Menu") return g_variant_new_object_path(kMenuPath);
  // The icon is given as pixels; the names and the theme path stay empty.
  return g_variant_new_string("");
}

void StatusNotifierItem::emit(const char* signal, GVariant* params) {
  // No signal goes out before registration or after remove has reset registration_.
  if (!registration_) return;
  g_dbus_connection_emit_signal(connection_.get(), nullptr, kItemPath, kInterface, signal, params,
                                nullptr);
}

}  // namespace fw
