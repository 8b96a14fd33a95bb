#pragma once
// A notification-area icon with a menu. The interface lets the program's
// handlers be tested without a tray host; desktop_tray_icon.h is the real one.
#include <functional>
#include <memory>
#include <string>

#include "framework/image.h"
#include "framework/result.h"
#include "framework/tray/menu.h"

namespace fw {

class App;

enum class MouseButton { left, middle, right, other };
enum class TrayIconEventKind { click, double_click };

struct TrayIconEvent {
  TrayIconEventKind kind = TrayIconEventKind::click;
  MouseButton button = MouseButton::left;
};

// A click on an enabled menu item.
struct TrayMenuEvent {
  std::string id;
};

struct TrayIconSettings {
  Image icon;
  Menu menu;
  // Off: a left click does not open the menu (a right click always does).
  bool menu_on_left_click = true;
  std::function<void(const TrayMenuEvent&)> on_menu_event;
  std::function<void(const TrayIconEvent&)> on_icon_event;
};

// Every member may be called from any thread; the toolkit work is done on the
// main thread and the caller waits for it.
class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  virtual Status set_menu(Menu menu) = 0;
  virtual Status set_tooltip(const std::string& text) = 0;
  // Takes the icon off the tray; later calls do nothing.
  virtual void remove() = 0;
};

// Builds an icon from settings; the framework removes it at the app's clean-up.
using TrayIconBuilder = std::function<Result<std::shared_ptr<TrayIcon>>(App&, TrayIconSettings)>;

}  // namespace fw
