#pragma once
// The tray icon over GtkStatusIcon, which XEmbed tray hosts show and which
// reports double-clicks.
#include <memory>

#include "framework/tray/tray_icon.h"

namespace fw {

// Creates the icon on the main thread (waiting for it from any other) and
// registers its removal with the app's clean-up.
Result<std::shared_ptr<TrayIcon>> build_gtk_tray_icon(App& app, TrayIconSettings settings);

}  // namespace fw
