#pragma once
// The tray icon every Linux desktop can show: a StatusNotifierItem while a
// watcher is on the session bus (KDE, GNOME with its AppIndicator extension,
// Cinnamon, MATE, XFCE's panel plugin, Wayland sessions), the XEmbed icon
// while none is, switching as watchers come and go.
#include <functional>
#include <memory>

#include "framework/tray/gtk_tray_icon.h"

namespace fw {

using FallbackTrayBuilder =
    std::function<Result<std::shared_ptr<XEmbedTrayIcon>>(App&, TrayIconSettings, bool visible)>;

// A builder that makes both paths on the main thread (waiting for it from any
// other) and registers their removal with the app's clean-up. The item's id
// is the app's identifier and its title the product name. Without a session
// bus only the fallback is there.
TrayIconBuilder desktop_tray_builder(FallbackTrayBuilder fallback = make_xembed_tray_icon);

}  // namespace fw
