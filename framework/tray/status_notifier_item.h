#pragma once
// The tray icon as a freedesktop StatusNotifierItem: an object on the
// session bus that the desktop's watcher lists and its hosts (panels) draw,
// with the menu exported over dbusmenu. The item registers whenever a watcher
// is on the bus and reports whether it is shown, so a fallback can take over
// while no watcher is there. Main thread only.
#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/gobject_ptr.h"
#include "framework/tray/dbus_menu.h"
#include "framework/tray/tray_icon.h"

namespace fw {

struct StatusNotifierItemSettings {
  std::string id;
  std::string title;
  Image icon;
  // True: the host's primary click opens the menu instead of activating.
  bool item_is_menu = false;
  std::function<void(const TrayMenuEvent&)> on_menu_event;
  std::function<void(const TrayIconEvent&)> on_icon_event;
  // Called with true once a watcher took the item, false when it went away
  // or refused it.
  std::function<void(bool shown)> on_shown;
};

class StatusNotifierItem : public std::enable_shared_from_this<StatusNotifierItem> {
 public:
  // Connects to the session bus, owns a name of its own, exports the item
  // and its menu and starts watching for a watcher. Fails when there is no
  // session bus or the objects cannot be exported.
  static Result<std::shared_ptr<StatusNotifierItem>> create(StatusNotifierItemSettings settings,
                                                            Menu menu);
  ~StatusNotifierItem();
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  void set_menu(Menu menu);
  void set_tooltip(const std::string& text);
  // Leaves the bus (the watcher drops the item when its name goes);
  // later calls do nothing.
  void remove();
  bool shown() const { return shown_; }
  const std::string& bus_name() const { return bus_name_; }

  // For the bus callbacks.
  void handle_call(const std::string& method, GVariant* params, GDBusMethodInvocation* invocation);
  GVariant* property(const std::string& name) const;
  void watcher_appeared();
  void watcher_vanished();
  void registered(bool ok);

 private:
  StatusNotifierItem(StatusNotifierItemSettings settings, Menu menu);
  Status start();
  void set_shown(bool shown);
  void emit(const char* signal, GVariant* params);

  StatusNotifierItemSettings settings_;
  std::vector<std::uint8_t> argb_;  // the icon as the protocol carries it
  std::string tooltip_;
  DbusMenu menu_;
  GObjectPtr<GDBusConnection> connection_;
  GObjectPtr<GCancellable> cancel_;
  std::string bus_name_;
  guint registration_ = 0;
  guint watch_ = 0;
  bool shown_ = false;
  bool removed_ = false;
};

}  // namespace fw
