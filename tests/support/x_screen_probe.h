#pragma once
// Questions about an X display, asked over a connection of our own that ends
// with the call. xcb reports errors as values, so a window that goes away
// mid-question is a plain "no", and nothing touches this process's other X
// connections (GTK's among them).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// Whether a window manager has taken the screen: the root's
// _NET_SUPPORTING_WM_CHECK names a window that names itself.
bool window_manager_running(const std::string& display);

// Whether a tray host owns the system-tray selection of the screen.
bool tray_host_running(const std::string& display);

// What a window shows on the screen, as 8-bit red, green and blue.
struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};
struct WindowPixels {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;  // rows from the top
  // The share of pixels (0 to 1) for which `match` holds.
  template <class Match>
  double share(Match match) const {
    if (pixels.empty()) return 0;
    std::size_t n = 0;
    for (const Rgb& p : pixels) n += match(p) ? 1 : 0;
    return double(n) / double(pixels.size());
  }
};

// The window's pixels as they are on the screen now (a 24-bit true-colour
// screen, as Xvfb's default); nothing when the window is not viewable.
// `window` is an X id in decimal, as xdotool prints it.
std::optional<WindowPixels> window_pixels(const std::string& display, const std::string& window);

}  // namespace test_support
