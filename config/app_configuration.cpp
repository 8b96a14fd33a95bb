#include "config/app_configuration.h"

#include "config/updater_settings.h"

namespace velmorika {
namespace {

fw::WindowConfig main_window_config() {
  fw::WindowConfig w;
  w.label = main_label;
  w.create = true;
  w.url = "index.html";
  w.title = product_name;
  w.width = 1280;
  w.height = 800;
  w.min_width = 1024;
  w.min_height = 700;
  w.center = true;
  // The splash page's background: the window is that colour from its first
  // paint, before the splash itself is drawn.
  w.placeholder_color = "#0e2a5f";
  w.decorations = false;
  w.shadow = true;  // kept for the record; a frameless X11 window has no shadow here
  w.resizable = true;
  w.maximizable = w.minimizable = w.closable = true;
  w.visible = true;
  w.focus = true;
  w.focusable = true;
  w.fullscreen = false;
  w.maximized = false;
  w.always_on_top = w.always_on_bottom = false;
  w.skip_taskbar = false;
  w.transparent = false;
  w.content_protected = false;
  w.drag_drop_enabled = false;
  w.zoom_hotkeys_enabled = false;
  w.incognito = false;
  w.use_https_scheme = false;
  w.browser_extensions_enabled = false;
  return w;
}

}  // namespace

fw::Config app_configuration() {
  fw::Config config;
  config.product_name = product_name;
  config.version = app_version;
  config.identifier = app_identifier;
  config.windows = {main_window_config()};
  config.with_global_api = true;
  config.build.dev_url = "http://localhost:3000/";
  config.build.frontend_dist = "splash";
  config.bundle.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                         "icons/icon.ico"};
  // The installer kind the updater reports; kept from the Windows build.
  config.bundle.bundle_type = "nsis";
  fw::Json updater = fw::Json::object();
  updater["endpoints"] = fw::Json::array({std::string(build::updater_endpoint)});
  updater["pubkey"] = std::string(build::updater_pubkey);
  config.plugins["updater"] = std::move(updater);
  return config;
}

fw::PackageInfo package_information() {
  return fw::PackageInfo{
      .name = product_name,
      .version = app_version,
      .authors = "Velmorika",
      .description = "Windows desktop shell for Velmorika POS",
      .crate_name = "velmorika-pos-desktop",
  };
}

}  // namespace velmorika
