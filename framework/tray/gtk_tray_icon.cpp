/*
 * Shows the tray icon through GtkStatusIcon and turns its signals into the program's icon and menu
 * events. make_xembed_tray_icon builds a GtkTrayIcon and runs create on the main thread, which
 * converts the RGBA image to a pixbuf, builds the menu widget and shows the icon if asked. The
 * public setters do their work on the main thread through run_sync. The GtkStatusIcon exists only
 * while shown, while the pixbuf, tooltip and menu persist across hide and show. After remove,
 * removed_ makes menu and tooltip changes fail and keeps the icon from coming back.
 */
#include "framework/tray/gtk_tray_icon.h"

#include <gtk/gtk.h>

#include "framework/app.h"
#include "framework/gobject_ptr.h"
#include "framework/panic.h"

// GtkStatusIcon is deprecated in GTK 3 but it is the toolkit's only client of
// the XEmbed tray protocol, which is what the tray hosts here speak.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace fw {
namespace {

MouseButton mouse_button(guint button) {
  switch (button) {
    case GDK_BUTTON_PRIMARY:
      return MouseButton::left;
    case GDK_BUTTON_MIDDLE:
      return MouseButton::middle;
    case GDK_BUTTON_SECONDARY:
      return MouseButton::right;
    default:
      return MouseButton::other;
  }
}

// The buffer must hold exactly width*height*4 bytes before GdkPixbuf reads it; a 16x16 icon needs
// 1024. The pixels are copied into GBytes and read as RGB with alpha, 8 bits per channel and a row
// stride of width*4.
Result<GObjectPtr<GdkPixbuf>> make_pixbuf(const Image& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != size_t(image.width) * size_t(image.height) * 4)
    return error("the tray icon is not a complete RGBA image");
  GPtr<GBytes, g_bytes_unref> bytes(g_bytes_new(image.rgba.data(), image.rgba.size()));
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                image.width, image.height, image.width * 4);
  if (!pixbuf) return error("the tray icon image could not be created");
  return GObjectPtr<GdkPixbuf>(pixbuf);
}

class GtkTrayIcon final : public XEmbedTrayIcon {
 public:
  GtkTrayIcon(Dispatcher& main_thread, TrayIconSettings settings)
      : main_thread_(main_thread), settings_(std::move(settings)) {}
  ~GtkTrayIcon() override {
    // Never wait for a loop from a destructor; off the main thread the
    // process is ending and takes the icon with it.
    if (main_thread_.is_main_thread()) remove();
  }

  // Main thread.
  Status create(bool visible) {
    // The pixbuf is kept for every later show_icon, since the status icon is rebuilt each time it
    // is shown.
    auto pixbuf = TRY(make_pixbuf(settings_.icon));
    pixbuf_ = std::move(pixbuf);
    // settings_.menu is moved out here; from then on settings_ serves only the callbacks and
    // menu_on_left_click read by the signal handlers.
    TRY(set_menu_now(std::move(settings_.menu)));
    if (visible) return show_icon();
    return {};
  }

  Status set_menu(Menu menu) override {
    return main_thread_.run_sync([&] { return set_menu_now(std::move(menu)); });
  }

  Status set_tooltip(const std::string& text) override {
    return main_thread_.run_sync([&]() -> Status {
      if (removed_) return error("the tray icon was removed");
      tooltip_ = text;
      // While hidden the text is only stored, and show_icon applies tooltip_ when it makes the
      // icon again.
      if (icon_) gtk_status_icon_set_tooltip_text(icon_.get(), text.c_str());
      return {};
    });
  }

  void set_visible(bool visible) override {
    main_thread_.run_sync([&] {
      if (visible)
        (void)show_icon();
      else
        hide_icon();
    });
  }

  void remove() override {
    main_thread_.run_sync([&] {
      // Set before hiding so that show_icon refuses to bring the icon back and the setters fail
      // from now on.
      removed_ = true;
      hide_icon();
      destroy_menu();
    });
  }

 private:
  // Data for one menu item's signal: the icon to report to and the item's id. The connection owns
  // it, and its destroy notifier deletes it when the connection goes with the item widget.
  struct ItemData {
    GtkTrayIcon* self;
    std::string id;
  };

  // The icon is made anew each time it is shown and destroyed when hidden:
  // a tray host drops an embedded icon only when its window goes.
  Status show_icon() {
    // Showing twice does nothing, and a removed icon never returns.
    if (icon_ || removed_) return {};
    icon_ = GObjectPtr<GtkStatusIcon>(gtk_status_icon_new_from_pixbuf(pixbuf_.get()));
    if (!icon_) return error("the tray icon could not be created");
    if (!tooltip_.empty()) gtk_status_icon_set_tooltip_text(icon_.get(), tooltip_.c_str());
    // The handlers get this raw pointer; hide_icon disconnects them by the same data before
    // dropping the icon, so none can fire on a hidden icon.
    g_signal_connect(icon_.get(), "button-press-event", G_CALLBACK(on_button_press), this);
    g_signal_connect(icon_.get(), "popup-menu", G_CALLBACK(on_popup_menu), this);
    g_signal_connect(icon_.get(), "activate", G_CALLBACK(on_activate), this);
    return {};
  }

  void hide_icon() {
    if (!icon_) return;
    // An open menu is closed first so it does not stay on screen attached to an icon that is going
    // away.
    if (menu_) gtk_menu_popdown(GTK_MENU(menu_.get()));
    gtk_status_icon_set_visible(icon_.get(), FALSE);
    g_signal_handlers_disconnect_by_data(icon_.get(), this);
    icon_ = {};
    // The host should see the icon go before the process ends.
    if (GdkDisplay* display = gdk_display_get_default()) gdk_display_flush(display);
  }

  Status set_menu_now(Menu menu) {
    if (removed_) return error("the tray icon was removed");
    GtkWidget* widget = gtk_menu_new();
    // Takes the floating reference, so the GObjectPtr holds a real one and gtk_widget_destroy
    // later ends it.
    g_object_ref_sink(widget);
    for (const auto& item : menu.items) {
      GtkWidget* entry = gtk_menu_item_new_with_label(item.text.c_str());
      gtk_widget_set_sensitive(entry, item.enabled);
      // Each item gets its own heap ItemData with a destroy notifier, so the id outlives this Menu
      // and is freed with the connection.
      g_signal_connect_data(
          entry, "activate", G_CALLBACK(on_item_activate), new ItemData{this, item.id},
          [](gpointer data, GClosure*) { delete static_cast<ItemData*>(data); }, GConnectFlags(0));
      gtk_menu_shell_append(GTK_MENU_SHELL(widget), entry);
      gtk_widget_show(entry);
    }
    // The old menu goes only after the new one is built; destroying it also frees its items'
    // ItemData.
    destroy_menu();
    menu_ = GObjectPtr<GtkWidget>(widget);
    return {};
  }

  void destroy_menu() {
    if (!menu_) return;
    gtk_widget_destroy(menu_.get());
    menu_ = {};
  }

  void popup(guint button, guint32 time) {
    // No popup while hidden or without a menu.
    if (!menu_ || !icon_) return;
    gtk_menu_popup(GTK_MENU(menu_.get()), nullptr, nullptr, gtk_status_icon_position_menu,
                   icon_.get(), button, time);
  }

  static gboolean on_button_press(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
    auto* self = static_cast<GtkTrayIcon*>(data);
    // A double click arrives as two plain presses and then a GDK_2BUTTON_PRESS, so it is reported
    // as two clicks followed by one double_click.
    TrayIconEvent reported{TrayIconEventKind::click, mouse_button(event->button)};
    if (event->type == GDK_2BUTTON_PRESS)
      reported.kind = TrayIconEventKind::double_click;
    else if (event->type != GDK_BUTTON_PRESS)
      return FALSE;  // the third press of a triple click
    if (self->settings_.on_icon_event)
      fatal_on_panic([&] { self->settings_.on_icon_event(reported); });
    return FALSE;  // the toolkit still opens the menu on a right click
  }

  static void on_popup_menu(GtkStatusIcon*, guint button, guint time, gpointer data) {
    static_cast<GtkTrayIcon*>(data)->popup(button, time);
  }

  static void on_activate(GtkStatusIcon*, gpointer data) {
    auto* self = static_cast<GtkTrayIcon*>(data);
    // activate is the toolkit's left-click signal. With menu_on_left_click off it does nothing
    // here, and only on_button_press reports the click.
    if (self->settings_.menu_on_left_click)
      self->popup(GDK_BUTTON_PRIMARY, gtk_get_current_event_time());
  }

  static void on_item_activate(GtkMenuItem*, gpointer data) {
    auto* item = static_cast<ItemData*>(data);
    if (item->self->settings_.on_menu_event) {
      TrayMenuEvent event{item->id};
      fatal_on_panic([&] { item->self->settings_.on_menu_event(event); });
    }
  }

  Dispatcher& main_thread_;
  TrayIconSettings settings_;
  GObjectPtr<GdkPixbuf> pixbuf_;
  std::string tooltip_;
  GObjectPtr<GtkStatusIcon> icon_;  // none while hidden
  GObjectPtr<GtkWidget> menu_;
  // Set once by remove and never cleared.
  bool removed_ = false;
};

}  // namespace

Result<std::shared_ptr<XEmbedTrayIcon>> make_xembed_tray_icon(App& app, TrayIconSettings settings,
                                                              bool visible) {
  auto icon = std::make_shared<GtkTrayIcon>(app.main_thread(), std::move(settings));
  // A failed create drops the shared icon here; on success, removing it is up to the caller.
  TRY(app.main_thread().run_sync([&] { return icon->create(visible); }));
  return icon;
}

}  // namespace fw

#pragma GCC diagnostic pop
