/*
 * Each public function opens its own Connection, which picks the screen named by the display
 * string, then sends its requests and waits for each reply in turn. The connection is dropped by
 * the destructor when the function returns. xcb allocates replies with malloc, so they are held in
 * unique_ptrs that call free. A missing reply, an unknown atom or a reply of an unexpected shape
 * turns into false or an empty optional.
 */
#include "tests/support/x_screen_probe.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace test_support {
namespace {

struct Connection {
  xcb_connection_t* xcb = nullptr;
  xcb_screen_t* screen = nullptr;
  int screen_number = 0;

  explicit Connection(const std::string& display) {
    xcb = xcb_connect(display.c_str(), &screen_number);
    // When the connection failed, screen stays null and usable reports false. The pointer is still
    // passed to xcb_disconnect in the destructor, as xcb expects for every connection it returns.
    if (xcb_connection_has_error(xcb)) return;
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(xcb));
    // Steps the root iterator to the screen number that xcb_connect reported. For example, ":0.1"
    // gives screen 1, so it steps once. If the server lists fewer screens, rem reaches 0 and no
    // screen is chosen.
    for (int i = 0; roots.rem && i < screen_number; ++i) xcb_screen_next(&roots);
    if (roots.rem) screen = roots.data;
  }
  ~Connection() { xcb_disconnect(xcb); }
  bool usable() const { return screen != nullptr; }
};

// Holds an xcb reply and releases it with free, which is how xcb reply structs must be released.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The atom if the server knows the name already (none otherwise: then
// nobody can have set a property or selection of that name).
xcb_atom_t existing_atom(const Connection& c, const std::string& name) {
  // The only_if_exists flag is 1, so this lookup never creates the atom on the server.
  Reply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(c.xcb, xcb_intern_atom(c.xcb, 1, name.size(), name.c_str()), nullptr),
      &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::optional<xcb_window_t> window_property(const Connection& c, xcb_window_t window,
                                            xcb_atom_t property) {
  // Asks for one 32-bit unit at offset 0 with type WINDOW, which is exactly one window id.
  Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(
          c.xcb, xcb_get_property(c.xcb, 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr),
      &std::free);
  // A property of another type, or an empty or longer value, counts as absent. Four bytes is one
  // window id.
  if (!reply || reply->type != XCB_ATOM_WINDOW || xcb_get_property_value_length(reply.get()) != 4)
    return std::nullopt;
  return *static_cast<xcb_window_t*>(xcb_get_property_value(reply.get()));
}

}  // namespace

bool window_manager_running(const std::string& display) {
  Connection c(display);
  if (!c.usable()) return false;
  const xcb_atom_t check = existing_atom(c, "_NET_SUPPORTING_WM_CHECK");
  if (check == XCB_ATOM_NONE) return false;
  const auto window = window_property(c, c.screen->root, check);
  // The window named on the root must carry the same property naming itself. If that window is
  // gone, the second read returns nullopt, which never equals the engaged first value.
  return window && window_property(c, *window, check) == window;
}

bool tray_host_running(const std::string& display) {
  Connection c(display);
  if (!c.usable()) return false;
  const xcb_atom_t selection =
      existing_atom(c, "_NET_SYSTEM_TRAY_S" + std::to_string(c.screen_number));
  if (selection == XCB_ATOM_NONE) return false;
  Reply<xcb_get_selection_owner_reply_t> reply(
      xcb_get_selection_owner_reply(c.xcb, xcb_get_selection_owner(c.xcb, selection), nullptr),
      &std::free);
  // An owner of XCB_NONE means no client holds the selection.
  return reply && reply->owner != XCB_NONE;
}

std::optional<WindowPixels> window_pixels(const std::string& display, const std::string& window) {
  Connection c(display);
  if (!c.usable()) return std::nullopt;
  // The id is parsed as decimal; a string that is not a number parses as 0.
  const auto id = static_cast<xcb_window_t>(std::strtoul(window.c_str(), nullptr, 10));
  Reply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(c.xcb, xcb_get_geometry(c.xcb, id), nullptr), &std::free);
  // A failed geometry request or a zero width or height gives nothing before any image is
  // requested.
  if (!geometry || geometry->width == 0 || geometry->height == 0) return std::nullopt;
  // Requests the whole window from its top-left corner in Z-pixmap format, with every plane
  // selected by the mask ~0u.
  Reply<xcb_get_image_reply_t> image(
      xcb_get_image_reply(c.xcb,
                          xcb_get_image(c.xcb, XCB_IMAGE_FORMAT_Z_PIXMAP, id, 0, 0, geometry->width,
                                        geometry->height, ~0u),
                          nullptr),
      &std::free);
  // Depth 24 comes as 32-bit pixels, blue first, on every X server we use.
  if (!image || image->depth != 24) return std::nullopt;
  const std::size_t count = std::size_t(geometry->width) * geometry->height;
  // Guards against a short reply: each pixel needs 4 bytes, so a 100 by 50 window needs at least
  // 20000 bytes.
  if (std::size_t(xcb_get_image_data_length(image.get())) < count * 4) return std::nullopt;
  const std::uint8_t* data = xcb_get_image_data(image.get());
  WindowPixels out{geometry->width, geometry->height, {}};
  out.pixels.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    out.pixels.push_back({data[4 * i + 2], data[4 * i + 1], data[4 * i]});
  return out;
}

}  // namespace test_support
