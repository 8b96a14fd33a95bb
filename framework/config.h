#pragma once
// The compiled-in application configuration, as the framework reads it.
#include <optional>
#include <string>
#include <vector>

#include "framework/json.h"

namespace fw {

struct WindowConfig {
  std::string label = "main";
  bool create = true;
  std::string url = "index.html";  // application-relative: an embedded asset
  std::string title;
  int width = 800;
  int height = 600;
  std::optional<int> min_width, min_height, max_width, max_height;
  std::optional<int> x, y;
  bool center = false;
  bool decorations = true;
  bool shadow = true;  // no effect on this platform
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool visible = true;
  bool focus = true;
  bool focusable = true;
  bool fullscreen = false;
  bool maximized = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool skip_taskbar = false;
  bool transparent = false;
  bool content_protected = false;
  bool drag_drop_enabled = true;
  bool zoom_hotkeys_enabled = false;
  bool incognito = false;
  std::optional<std::string> data_directory;
  std::optional<std::string> user_agent;
  // The encoding a document that declares none is read in; unset keeps the
  // engine's own default (ISO-8859-1), as the POS window wants.
  std::optional<std::string> default_charset;
  // A CSS colour the window shows from its first paint until its web view
  // has drawn its first page (see GtkWebviewWindow::end_placeholder).
  std::optional<std::string> placeholder_color;
  std::optional<std::string> additional_browser_args;
  std::optional<std::string> proxy_url;
  bool use_https_scheme = false;
  bool browser_extensions_enabled = false;
};

struct BuildConfig {
  std::string dev_url;
  std::string frontend_dist;
};

struct BundleConfig {
  std::vector<std::string> icons;
  std::string bundle_type;  // the installer kind the updater reads
};

struct Config {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  bool with_global_api = true;
  BuildConfig build;
  BundleConfig bundle;
  // Plugin settings by plugin name, e.g. "updater": {"endpoints": [...], "pubkey": "..."}.
  Json plugins = Json::object();
};

struct PackageInfo {
  std::string name;
  std::string version;  // a semantic version, e.g. "1.1.29"
  std::string authors;
  std::string description;
  std::string crate_name;
};

}  // namespace fw
