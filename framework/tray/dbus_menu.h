#pragma once
// A tray menu exported over the session bus in the com.canonical.dbusmenu
// form that StatusNotifierItem hosts read: a root (id 0) holding the items as
// plain entries. Items keep their numeric id across menus by their string
// id, so a host that has a layout keeps pointing at the same entries after a
// refresh. Main thread only.
#include <gio/gio.h>

#include <functional>
#include <map>
#include <string>

#include "framework/result.h"
#include "framework/tray/menu.h"

namespace fw {

class DbusMenu {
 public:
  // Called with the string id of an enabled item the host reports clicked.
  using OnClick = std::function<void(const std::string& id)>;

  DbusMenu(Menu menu, OnClick on_click);
  ~DbusMenu();
  DbusMenu(const DbusMenu&) = delete;
  DbusMenu& operator=(const DbusMenu&) = delete;

  Status export_on(GDBusConnection* connection, const char* path);
  // Takes the object off the bus; later exports are allowed again.
  void unexport();

  // Replaces the items and tells the host: the changed item properties, then
  // a new layout revision.
  void set_menu(Menu menu);

  // For the bus callbacks.
  void handle_call(const std::string& method, GVariant* params, GDBusMethodInvocation* invocation);
  GVariant* property(const std::string& name) const;

 private:
  int number_of(const std::string& id);
  const MenuItem* item(int number) const;
  GVariant* item_properties(const MenuItem& item, GVariant* names) const;
  GVariant* root_properties(GVariant* names) const;
  // The root's (0) or an item's properties; nothing for an unknown number.
  GVariant* properties_of(int number, GVariant* names) const;
  bool known(int number) const;
  GVariant* layout(int parent, int depth, GVariant* names) const;
  GVariant* group_properties(GVariant* ids, GVariant* names) const;
  bool click(int number, const std::string& event);
  void emit(const char* signal, GVariant* params);

  Menu menu_;
  OnClick on_click_;
  // Numeric ids by string id; 0 is the root.
  std::map<std::string, int> numbers_;
  int next_number_ = 1;
  guint32 revision_ = 1;
  GDBusConnection* connection_ = nullptr;
  std::string path_;
  guint registration_ = 0;
};

}  // namespace fw
