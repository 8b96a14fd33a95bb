#pragma once
// The tray icon over GtkStatusIcon, which XEmbed tray hosts show and which
// reports double-clicks.
#include <memory>

#include "framework/tray/tray_icon.h"

namespace fw {

// An XEmbed icon that can leave the tray and come back while another path
// shows the tray.
class XEmbedTrayIcon : public TrayIcon {
 public:
  // From any thread (waits for the main thread).
  virtual void set_visible(bool visible) = 0;
};

// Creates the icon on the main thread (waiting for it from any other); its
// removal is the caller's.
Result<std::shared_ptr<XEmbedTrayIcon>> make_xembed_tray_icon(App& app, TrayIconSettings settings,
                                                              bool visible);

}  // namespace fw
