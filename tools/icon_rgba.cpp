// Build tool: reads an .ico whose images are stored as PNG, decodes the
// 32x32 image and writes it as raw, straight (non-premultiplied) RGBA into a
// C++ source file, the default window icon.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <cstdio>

#include "tools/ico_directory.h"

int main(int argc, char** argv) {
  std::vector<unsigned char> file;
  std::vector<ico::Image> images;
  if (int status = ico::load(argc, argv, 3, "icon.ico out.cpp", file, images)) return status;
  for (const ico::Image& image : images) {
    if (image.width != 32) continue;
    GError* error = nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", &error);
    if (!loader || !gdk_pixbuf_loader_write(loader, image.data, image.size, &error) ||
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
