#pragma once
// Questions about an X display, asked over a connection of our own that ends
// with the call. xcb reports errors as values, so a window that goes away
// mid-question is a plain "no", and nothing touches this process's other X
// connections (GTK's among them).
#include <string>

namespace test_support {

// Whether a window manager has taken the screen: the root's
// _NET_SUPPORTING_WM_CHECK names a window that names itself.
bool window_manager_running(const std::string& display);

// Whether a tray host owns the system-tray selection of the screen.
bool tray_host_running(const std::string& display);

}  // namespace test_support
