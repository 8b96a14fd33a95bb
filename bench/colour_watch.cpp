// Watches the screen as a user's eye would, for the first-pixels figures of
// the start-up benchmark: polls one column of the X root window, one pixel
// wide and as tall as the screen, and prints a line whenever what it shows
// changes: which of the given colours appear anywhere in the column, and the
// colour of the column's middle pixel (the probe).
//
//   colour_watch OFFSET RRGGBB [RRGGBB...]
//
// The column lies OFFSET pixels right of the screen's middle (left if negative). The first line is
// "ready" once the first image is in; then "<wall-clock ms> <probe RRGGBB> <present colours,
// comma-separated or ->". Ends when its standard input closes, or after two minutes.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double wall_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

std::string hex(uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "%06x", rgb & 0xffffff);
  return text;
}

// Rendering may round a channel by a step; the page colours are far apart.
bool near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
    if (d < -2 || d > 2) return false;
  }
  return true;
}

bool input_closed() {
  pollfd fd{0, POLLIN, 0};
  if (poll(&fd, 1, 0) <= 0) return false;
  char buffer[64];
  return read(0, buffer, sizeof buffer) <= 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: colour_watch OFFSET RRGGBB [RRGGBB...]\n");
    return 2;
  }
  const int offset = std::atoi(argv[1]);
  std::vector<uint32_t> colours;
  for (int i = 2; i < argc; ++i) colours.push_back(std::strtoul(argv[i], nullptr, 16));

  int screen_number = 0;
  xcb_connection_t* xcb = xcb_connect(nullptr, &screen_number);
  if (xcb_connection_has_error(xcb)) {
    std::fprintf(stderr, "colour_watch: no display\n");
    return 1;
  }
  auto roots = xcb_setup_roots_iterator(xcb_get_setup(xcb));
  for (int i = 0; roots.rem && i < screen_number; ++i) xcb_screen_next(&roots);
  const xcb_screen_t* screen = roots.data;
  if (screen->root_depth != 24 && screen->root_depth != 32) {
    std::fprintf(stderr, "colour_watch: needs a 24-bit screen\n");
    return 1;
  }
  const uint16_t height = screen->height_in_pixels;
  const int column = screen->width_in_pixels / 2 + offset;
  if (column < 0 || column >= screen->width_in_pixels) {
    std::fprintf(stderr, "colour_watch: the column is off the screen\n");
    return 2;
  }

  std::string last;
  const double deadline = wall_ms() + 120000;
  bool first = true;
  while (wall_ms() < deadline && !input_closed()) {
    const double taken_at = wall_ms();
    xcb_get_image_reply_t* image =
        xcb_get_image_reply(xcb,
                            xcb_get_image(xcb, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root,
                                          static_cast<int16_t>(column), 0, 1, height, 0xffffffff),
                            nullptr);
    if (!image) break;
    // 24-bit Z-pixmaps come as 32-bit little-endian words, blue in the low byte.
    const auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
    const int count = xcb_get_image_data_length(image) / 4;
    std::string present;
    for (uint32_t colour : colours) {
      for (int y = 0; y < count; ++y) {
        if (near(pixels[y], colour)) {
          present += (present.empty() ? "" : ",") + hex(colour);
          break;
        }
      }
    }
    const std::string state =
        hex(count ? pixels[count / 2] : 0) + " " + (present.empty() ? "-" : present);
    std::free(image);
    if (first) {
      std::printf("ready\n");
      first = false;
    }
    if (state != last) {
      std::printf("%.1f %s\n", taken_at, state.c_str());
      std::fflush(stdout);
      last = state;
    }
    usleep(2000);
  }
  xcb_disconnect(xcb);
  return 0;
}
