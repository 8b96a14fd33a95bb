#pragma once
// A small StatusNotifierWatcher and host of the tests' own on a given session
// bus: it takes item registrations as a desktop's watcher does and reads the
// item and its dbusmenu menu the way a panel does, so tests can see what a
// desktop would show and click it. Runs its bus work on a thread of its own;
// every member may be called from the test thread.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;
typedef struct _GVariant GVariant;

namespace test_support {

struct ItemAddress {
  std::string bus_name;
  std::string path;
};

struct MenuEntry {
  int id = 0;
  std::string label;
  bool enabled = true;
  bool operator==(const MenuEntry&) const = default;
};

struct IconPixmap {
  int width = 0, height = 0;
  std::vector<std::uint8_t> argb;
};

class StatusNotifierHost {
 public:
  // Connects to the bus; the watcher's name is not owned until
  // start_watcher.
  explicit StatusNotifierHost(const std::string& bus_address);
  ~StatusNotifierHost();
  StatusNotifierHost(const StatusNotifierHost&) = delete;
  StatusNotifierHost& operator=(const StatusNotifierHost&) = delete;

  // Owns (and gives up) the watcher's well-known name; throws when the bus
  // refuses.
  void start_watcher();
  void stop_watcher();

  // While set, registrations are answered with an error (and not kept).
  void refuse_registrations(bool refuse);

  // Items registered so far, in order (a re-registration counts again).
  std::vector<ItemAddress> registrations() const;
  // Whether the registered item's bus name still has an owner.
  bool item_on_bus(const ItemAddress& item) const;

  // Reads of the item, as a panel makes them; nothing when the call fails.
  std::optional<std::string> string_property(const ItemAddress& item, const char* name) const;
  std::optional<bool> bool_property(const ItemAddress& item, const char* name) const;
  std::vector<IconPixmap> icon_pixmaps(const ItemAddress& item) const;
  // The title of the ToolTip property.
  std::optional<std::string> tooltip_title(const ItemAddress& item) const;

  // The menu's entries under its root, from GetLayout.
  std::vector<MenuEntry> menu(const ItemAddress& item) const;
  // The item's primary activation, and a "clicked" event on a menu entry;
  // false when the call failed (a process that ends may not answer).
  bool activate(const ItemAddress& item) const;
  bool secondary_activate(const ItemAddress& item) const;
  bool scroll(const ItemAddress& item) const;
  bool click(const ItemAddress& item, int entry) const;

  // Any dbusmenu call on the item's menu: the reply (owned by the caller),
  // or nothing and the error's text.
  GVariant* menu_call(const ItemAddress& item, const char* method, GVariant* params,
                      std::string* error = nullptr) const;

  // dbusmenu signals seen from any sender, by name.
  int menu_signals(const std::string& name) const;

  // Called on the host's thread.
  // False: refused.
  bool on_register(const std::string& sender, const std::string& service);
  void on_menu_signal(const std::string& name);

 private:
  void run(const std::string& bus_address);
  GVariant* call(const std::string& bus_name, const std::string& path, const char* interface,
                 const char* method, GVariant* params, const char* reply_type) const;
  GVariant* item_property(const ItemAddress& item, const char* name) const;
  std::optional<std::string> menu_path(const ItemAddress& item) const;
  bool call_item(const ItemAddress& item, const char* method, GVariant* params) const;

  mutable std::mutex mutex_;
  std::condition_variable started_;
  std::vector<ItemAddress> registrations_;
  bool refusing_ = false;
  std::map<std::string, int> menu_signals_;
  std::string failure_;
  bool ready_ = false;
  GDBusConnection* connection_ = nullptr;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::thread thread_;
};

}  // namespace test_support
