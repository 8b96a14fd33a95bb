// Build tool: reads an .ico whose images are stored as PNG, decodes the
// 32x32 image and writes it as raw, straight (non-premultiplied) RGBA into a
// C++ source file, the default window icon.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::uint32_t le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s icon.ico out.cpp\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<unsigned char> ico((std::istreambuf_iterator<char>(in)), {});
  if (ico.size() < 6) {
    std::fprintf(stderr, "%s: not an icon file\n", argv[1]);
    return 1;
  }
  const unsigned count = ico[4] | (ico[5] << 8);
  for (unsigned i = 0; i < count; ++i) {
    const unsigned char* entry = ico.data() + 6 + 16 * i;
    if (6 + 16 * (i + 1) > ico.size()) break;
    const unsigned width = entry[0] == 0 ? 256 : entry[0];
    if (width != 32) continue;
    const std::uint32_t size = le32(entry + 8), offset = le32(entry + 12);
    if (offset + size > ico.size()) break;
    GError* error = nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", &error);
    if (!loader || !gdk_pixbuf_loader_write(loader, ico.data() + offset, size, &error) ||
        !gdk_pixbuf_loader_close(loader, &error)) {
      std::fprintf(stderr, "cannot decode the 32x32 image: %s\n",
                   error ? error->message : "unknown error");
      return 1;
    }
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    if (gdk_pixbuf_get_width(pixbuf) != 32 || gdk_pixbuf_get_height(pixbuf) != 32 ||
        !gdk_pixbuf_get_has_alpha(pixbuf) || gdk_pixbuf_get_n_channels(pixbuf) != 4) {
      std::fprintf(stderr, "the 32x32 image is not 32-bit RGBA\n");
      return 1;
    }
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    std::FILE* out = std::fopen(argv[2], "w");
    if (!out) return 1;
    std::fprintf(out,
                 "// Generated from %s; do not edit.\n#include <cstdint>\n\n"
                 "namespace velmorika::generated {\n"
                 "extern const std::uint8_t default_window_icon_rgba[4096];\n"
                 "const std::uint8_t default_window_icon_rgba[4096] = {\n",
                 argv[1]);
    for (int y = 0; y < 32; ++y) {
      std::fprintf(out, " ");
      for (int x = 0; x < 32 * 4; ++x) std::fprintf(out, " %u,", pixels[y * stride + x]);
      std::fprintf(out, "\n");
    }
    std::fprintf(out, "};\n}\n");
    std::fclose(out);
    g_object_unref(loader);
    return 0;
  }
  std::fprintf(stderr, "%s holds no 32x32 image\n", argv[1]);
  return 1;
}
