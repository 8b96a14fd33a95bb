/*
 * Serves a Menu as a com.canonical.dbusmenu object: export_on registers the parsed introspection
 * with kVTable, whose callbacks forward method calls to handle_call and property reads to
 * property. The tree is flat, the root 0 with one leaf per item, and each item's number comes from
 * number_of by its string id; numbers_ is only added to, so a number is never reused. handle_call
 * decodes each method's arguments and answers from layout, group_properties or properties_of,
 * sending the reply before any click handler runs. set_menu swaps the items and emits both update
 * signals through emit, which drops them while unexported.
 */
#include "framework/tray/dbus_menu.h"

#include <cstring>
#include <vector>

#include "framework/gobject_ptr.h"

namespace fw {
namespace {

// Used for the introspection lookup and as the interface of every emitted signal.
constexpr const char* kInterface = "com.canonical.dbusmenu";

// GDBus checks incoming calls against these signatures, so the params handle_call unpacks already
// have these shapes.
constexpr const char* kIntrospection = R"xml(
<node>
  <interface name="com.canonical.dbusmenu">
    <method name="GetLayout">
      <arg type="i" name="parentId" direction="in"/>
      <arg type="i" name="recursionDepth" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="u" name="revision" direction="out"/>
      <arg type="(ia{sv}av)" name="layout" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="a(ia{sv})" name="properties" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="name" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <method name="Event">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="eventId" direction="in"/>
      <arg type="v" name="data" direction="in"/>
      <arg type="u" name="timestamp" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg type="a(isvu)" name="events" direction="in"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg type="i" name="id" direction="in"/>
      <arg type="b" name="needUpdate" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="ai" name="updatesNeeded" direction="out"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg type="a(ia{sv})" name="updatedProps"/>
      <arg type="a(ias)" name="removedProps"/>
    </signal>
    <signal name="LayoutUpdated">
      <arg type="u" name="revision"/>
      <arg type="i" name="parent"/>
    </signal>
    <signal name="ItemActivationRequested">
      <arg type="i" name="id"/>
      <arg type="u" name="timestamp"/>
    </signal>
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
  </interface>
</node>)xml";

// The protocol reads '_' as a mnemonic mark; a literal one is doubled.
std::string label_of(const std::string& text) {
  // For "A_B" the loop appends A, _, _, B, giving "A__B"; text without underscores comes back
  // unchanged.
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '_') out += '_';
  }
  return out;
}

// Whether `name` is asked for: an empty list asks for every property.
bool wanted(GVariant* names, const char* name) {
  // A null list counts as empty; set_menu and GetProperty pass nullptr to get every property.
  if (!names || g_variant_n_children(names) == 0) return true;
  GVariantIter iter;
  g_variant_iter_init(&iter, names);
  const gchar* each = nullptr;
  // "&s" borrows each string from names, so nothing is freed per step.
  while (g_variant_iter_next(&iter, "&s", &each))
    if (std::strcmp(each, name) == 0) return true;
  return false;
}

void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
             GVariant* params, GDBusMethodInvocation* invocation, gpointer self) {
  // self is the DbusMenu passed as user data in export_on.
  static_cast<DbusMenu*>(self)->handle_call(method, params, invocation);
}

GVariant* on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                          const gchar* name, GError**, gpointer self) {
  return static_cast<DbusMenu*>(self)->property(name);
}

// No set_property handler: every property here is read-only.
const GDBusInterfaceVTable kVTable = {on_call, on_get_property, nullptr, {}};

GDBusInterfaceInfo* interface_info() {
  // Parsed once; the node info is kept for the life of the process.
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  // A parse failure gives null, and export_on then refuses to register.
  return node ? g_dbus_node_info_lookup_interface(node, kInterface) : nullptr;
}

void return_unknown_item(GDBusMethodInvocation* invocation, int number) {
  // Answered for any number that is neither the root nor a current item.
  g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.InvalidArgs",
                                             ("no menu item " + std::to_string(number)).c_str());
}

}  // namespace

DbusMenu::DbusMenu(Menu menu, OnClick on_click)
    : menu_(std::move(menu)), on_click_(std::move(on_click)) {
  // Numbers go out in menu order, so the first item gets 1, the second 2.
  for (const auto& item : menu_.items) number_of(item.id);
}

DbusMenu::~DbusMenu() { unexport(); }

Status DbusMenu::export_on(GDBusConnection* connection, const char* path) {
  // Any earlier registration is dropped first, so one DbusMenu holds at most one.
  unexport();
  GDBusInterfaceInfo* info = interface_info();
  if (!info) return error("the menu interface could not be described");
  GErrorHolder err;
  // this becomes the user data both callbacks cast back; the destructor's unexport takes it off
  // the bus before the object goes.
  registration_ =
      g_dbus_connection_register_object(connection, path, info, &kVTable, this, nullptr, &err.out);
  // A registration id of 0 means it failed; err holds the reason.
  if (!registration_) return error("the tray menu could not be exported: " + err.message());
  connection_ = connection;
  path_ = path;
  return {};
}

void DbusMenu::unexport() {
  // On a second call registration_ is already 0, so only the fields are cleared.
  if (registration_) g_dbus_connection_unregister_object(connection_, registration_);
  registration_ = 0;
  connection_ = nullptr;
}

void DbusMenu::set_menu(Menu menu) {
  menu_ = std::move(menu);
  GVariantBuilder updated;
  g_variant_builder_init(&updated, G_VARIANT_TYPE("a(ia{sv})"));
  // An id seen before keeps its old number; a new id gets the next unused one.
  for (const auto& item : menu_.items)
    g_variant_builder_add(&updated, "(i@a{sv})", number_of(item.id),
                          item_properties(item, nullptr));
  // nullptr for the a(ias) part builds an empty array: no property is reported removed.
  emit("ItemsPropertiesUpdated", g_variant_new("(a(ia{sv})a(ias))", &updated, nullptr));
  // The revision is raised before sending, so a GetLayout after this signal returns the same
  // number.
  emit("LayoutUpdated", g_variant_new("(ui)", ++revision_, 0));
}

int DbusMenu::number_of(const std::string& id) {
  // With a and b numbered 1 and 2, id c gets 3 and next_number_ becomes 4; asking for a again
  // returns 1 and leaves next_number_ as it is.
  auto [at, added] = numbers_.try_emplace(id, next_number_);
  if (added) ++next_number_;
  return at->second;
}

const MenuItem* DbusMenu::item(int number) const {
  // A walk over the current items, so a number whose id is no longer in the menu resolves to
  // nothing.
  for (const auto& each : menu_.items) {
    auto found = numbers_.find(each.id);
    if (found != numbers_.end() && found->second == number) return &each;
  }
  return nullptr;
}

// The root is known too: hosts tell it "opened" and "closed".
bool DbusMenu::known(int number) const { return number == 0 || item(number); }

GVariant* DbusMenu::item_properties(const MenuItem& item, GVariant* names) const {
  GVariantBuilder props;
  g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
  if (wanted(names, "label"))
    g_variant_builder_add(&props, "{sv}", "label",
                          g_variant_new_string(label_of(item.text).c_str()));
  if (wanted(names, "enabled"))
    g_variant_builder_add(&props, "{sv}", "enabled", g_variant_new_boolean(item.enabled));
  if (wanted(names, "visible"))
    g_variant_builder_add(&props, "{sv}", "visible", g_variant_new_boolean(TRUE));
  return g_variant_builder_end(&props);
}

GVariant* DbusMenu::root_properties(GVariant* names) const {
  GVariantBuilder root;
  g_variant_builder_init(&root, G_VARIANT_TYPE("a{sv}"));
  // Marks the root as having children for the host to show.
  if (wanted(names, "children-display"))
    g_variant_builder_add(&root, "{sv}", "children-display", g_variant_new_string("submenu"));
  return g_variant_builder_end(&root);
}

GVariant* DbusMenu::properties_of(int number, GVariant* names) const {
  if (number == 0) return root_properties(names);
  const MenuItem* entry = item(number);
  return entry ? item_properties(*entry, names) : nullptr;
}

GVariant* DbusMenu::layout(int parent, int depth, GVariant* names) const {
  GVariantBuilder children;
  g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
  // A depth of 0 asks for the node alone.
  if (parent == 0 && depth != 0) {
    // Each item is a leaf with an empty child list, whatever depth beyond 0 was asked; at() finds
    // every id because each item was numbered when its menu was set.
    for (const auto& each : menu_.items) {
      GVariantBuilder none;
      g_variant_builder_init(&none, G_VARIANT_TYPE("av"));
      g_variant_builder_add(
          &children, "v",
          g_variant_new("(i@a{sv}av)", numbers_.at(each.id), item_properties(each, names), &none));
    }
  }
  // For an item as parent the child list stays empty; handle_call has already rejected unknown
  // parents, so properties_of is not null here.
  return g_variant_new("(i@a{sv}av)", parent, properties_of(parent, names), &children);
}

GVariant* DbusMenu::group_properties(GVariant* ids, GVariant* names) const {
  GVariantBuilder out;
  g_variant_builder_init(&out, G_VARIANT_TYPE("a(ia{sv})"));
  std::vector<int> asked;
  GVariantIter iter;
  g_variant_iter_init(&iter, ids);
  for (gint32 number; g_variant_iter_next(&iter, "i", &number);) asked.push_back(number);
  // No ids asks for every entry, the root included.
  if (asked.empty()) {
    asked.push_back(0);
    for (const auto& each : menu_.items) asked.push_back(numbers_.at(each.id));
  }
  // Numbers that name nothing are skipped rather than reported.
  for (int number : asked)
    if (GVariant* props = properties_of(number, names))
      g_variant_builder_add(&out, "(i@a{sv})", number, props);
  return g_variant_builder_end(&out);
}

// A click on a disabled item produces no event; other events (hover,
// opened, closed) mean nothing here.
bool DbusMenu::click(int number, const std::string& event) {
  const MenuItem* entry = item(number);
  // The root 0 is never an item, so events on it end here; callers here ignore the returned value.
  if (!entry) return false;
  if (event == "clicked" && entry->enabled && on_click_) {
    // A copy: the handler may replace the menu.
    const std::string id = entry->id;
    on_click_(id);
  }
  return true;
}

void DbusMenu::handle_call(const std::string& method, GVariant* params,
                           GDBusMethodInvocation* invocation) {
  if (method == "GetLayout") {
    gint32 parent = 0, depth = 0;
    GVariant* names = nullptr;
    // "@as" gives out a new reference to names, hence the unref on both paths.
    g_variant_get(params, "(ii@as)", &parent, &depth, &names);
    if (parent != 0 && !item(parent)) {
      g_variant_unref(names);
      return return_unknown_item(invocation, parent);
    }
    GVariant* tree = layout(parent, depth, names);
    g_variant_unref(names);
    // The revision sent is the current one, matching the last LayoutUpdated.
    g_dbus_method_invocation_return_value(invocation,
                                          g_variant_new("(u@(ia{sv}av))", revision_, tree));
  } else if (method == "GetGroupProperties") {
    GVariant *ids = nullptr, *names = nullptr;
    // Both arrays come back as new references, released below.
    g_variant_get(params, "(@ai@as)", &ids, &names);
    GVariant* props = group_properties(ids, names);
    g_variant_unref(ids);
    g_variant_unref(names);
    // The floating props is taken into the reply by "@".
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(@a(ia{sv}))", props));
  } else if (method == "GetProperty") {
    gint32 number = 0;
    const gchar* name = nullptr;
    g_variant_get(params, "(i&s)", &number, &name);
    // All properties of the entry are built, then the one asked for is looked up.
    GVariant* props = properties_of(number, nullptr);
    if (!props) return return_unknown_item(invocation, number);
    GVariant* value = g_variant_lookup_value(props, name, nullptr);
    // ref_sink then unref frees props whether or not it was still floating.
    g_variant_unref(g_variant_ref_sink(props));
    if (!value)
      return g_dbus_method_invocation_return_dbus_error(
          invocation, "org.freedesktop.DBus.Error.InvalidArgs", "no such property");
    // The "v" slot takes its own reference, so value is released after.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
    g_variant_unref(value);
  } else if (method == "Event") {
    gint32 number = 0;
    const gchar* event = nullptr;
    // nullptr skips the data and timestamp arguments.
    g_variant_get(params, "(i&svu)", &number, &event, nullptr, nullptr);
    if (!known(number)) return return_unknown_item(invocation, number);
    // Copied because event points into params.
    const std::string what = event;
    // The host hears back before the handler runs: it may end the process.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    click(number, what);
  } else if (method == "EventGroup") {
    GVariantBuilder errors;
    g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
    std::vector<std::pair<int, std::string>> events;
    GVariantIter* iter = nullptr;
    g_variant_get(params, "(a(isvu))", &iter);
    gint32 number = 0;
    const gchar* event = nullptr;
    // Known numbers are queued to run after the reply; unknown ones go into the error list.
    while (g_variant_iter_next(iter, "(i&svu)", &number, &event, nullptr, nullptr)) {
      if (known(number))
        events.emplace_back(number, event);
      else
        g_variant_builder_add(&errors, "i", number);
    }
    g_variant_iter_free(iter);
    // The reply goes out before any handler runs, as in Event.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(ai)", &errors));
    // click ignores any event other than a click on an enabled item.
    for (const auto& [each, what] : events) click(each, what);
  } else if (method == "AboutToShow") {
    // No item asks for a refresh before it is shown.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
  } else if (method == "AboutToShowGroup") {
    // Two empty arrays: nothing to update, no unknown ids.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(aiai)", nullptr, nullptr));
  } else {
    g_dbus_method_invocation_return_dbus_error(
        invocation, "org.freedesktop.DBus.Error.UnknownMethod", "unknown method");
  }
}

GVariant* DbusMenu::property(const std::string& name) const {
  // Fixed answers for the four properties of the introspection.
  if (name == "Version") return g_variant_new_uint32(3);
  if (name == "TextDirection") return g_variant_new_string("ltr");
  if (name == "Status") return g_variant_new_string("normal");
  if (name == "IconThemePath") return g_variant_new_strv(nullptr, 0);
  // Any other name gives null.
  return nullptr;
}

void DbusMenu::emit(const char* signal, GVariant* params) {
  // While unexported, params is still floating; sinking and dropping it frees it since no signal
  // takes it.
  if (!registration_) {
    g_variant_unref(g_variant_ref_sink(params));
    return;
  }
  // A null destination sends the signal to every listener on the bus.
  g_dbus_connection_emit_signal(connection_, nullptr, path_.c_str(), kInterface, signal, params,
                                nullptr);
}

}  // namespace fw
