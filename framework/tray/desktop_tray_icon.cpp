/*
 * Combines two tray paths behind one TrayIcon: a StatusNotifierItem on the session bus, and an
 * XEmbed fallback that is shown only while no watcher has taken the item. build_desktop_tray_icon
 * runs on the main thread. It builds the fallback hidden, then creates the item with an on_shown
 * callback that toggles the fallback through a weak handle, and attaches the item, or nothing when
 * it could not be made. Menu, tooltip and removal calls go to both paths on the main thread, and
 * callers get back the fallback's status.
 */
#include "framework/tray/desktop_tray_icon.h"

#include "framework/app.h"
#include "framework/tray/status_notifier_item.h"

namespace fw {
namespace {

class DesktopTrayIcon final : public TrayIcon {
 public:
  DesktopTrayIcon(Dispatcher& main_thread, std::shared_ptr<XEmbedTrayIcon> fallback)
      : main_thread_(main_thread), fallback_(std::move(fallback)) {}

  // Main thread. No item (no session bus): the fallback alone shows the tray.
  void attach(std::shared_ptr<StatusNotifierItem> item) {
    item_ = std::move(item);
    // Without an item nothing ever calls item_shown, so the fallback, built hidden, must be shown
    // here or no icon appears at all.
    if (!item_) fallback_->set_visible(true);
  }

  // Main thread: the item was taken by a watcher, or lost it.
  void item_shown(bool shown) { fallback_->set_visible(!shown); }

  Status set_menu(Menu menu) override {
    return main_thread_.run_sync([&] {
      if (item_) item_->set_menu(menu);
      // The item gets a copy and the fallback the original, and only the fallback's status is
      // returned because the item's setters report nothing.
      return fallback_->set_menu(std::move(menu));
    });
  }

  Status set_tooltip(const std::string& text) override {
    return main_thread_.run_sync([&] {
      if (item_) item_->set_tooltip(text);
      return fallback_->set_tooltip(text);
    });
  }

  void remove() override {
    main_thread_.run_sync([&] {
      if (item_) item_->remove();
      fallback_->remove();
    });
  }

 private:
  Dispatcher& main_thread_;
  std::shared_ptr<XEmbedTrayIcon> fallback_;
  std::shared_ptr<StatusNotifierItem> item_;
};

Result<std::shared_ptr<TrayIcon>> build_desktop_tray_icon(App& app, TrayIconSettings settings,
                                                          const FallbackTrayBuilder& fallback) {
  return app.main_thread().run_sync([&]() -> Result<std::shared_ptr<TrayIcon>> {
    StatusNotifierItemSettings item_settings{
        .id = app.config().identifier,
        .title = app.config().product_name,
        .icon = settings.icon,
        .item_is_menu = settings.menu_on_left_click,
        .on_menu_event = settings.on_menu_event,
        .on_icon_event = settings.on_icon_event,
        .on_shown = {},
    };
    Menu menu = settings.menu;
    // Hidden until the bus tells whether a watcher shows the item.
    auto xembed = TRY(fallback(app, std::move(settings), false));
    auto icon = std::make_shared<DesktopTrayIcon>(app.main_thread(), std::move(xembed));

    // A weak handle, so neither the item's callback nor the app's clean-up keeps the icon alive;
    // both do nothing once it is gone.
    std::weak_ptr<DesktopTrayIcon> weak = icon;
    item_settings.on_shown = [weak](bool shown) {
      if (auto alive = weak.lock()) alive->item_shown(shown);
    };
    auto item = StatusNotifierItem::create(std::move(item_settings), std::move(menu));
    // A failed item (no session bus, the name taken, an export failing) is dropped along with its
    // error, and the tray then rests on the fallback alone.
    icon->attach(item ? std::move(*item) : nullptr);

    app.add_cleanup([weak] {
      if (auto alive = weak.lock()) alive->remove();
    });
    return icon;
  });
}

}  // namespace

TrayIconBuilder desktop_tray_builder(FallbackTrayBuilder fallback) {
  return [fallback = std::move(fallback)](App& app, TrayIconSettings settings) {
    return build_desktop_tray_icon(app, std::move(settings), fallback);
  };
}

}  // namespace fw
