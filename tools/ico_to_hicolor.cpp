// Build tool: writes every image of an .ico whose images are stored as PNG
// into a hicolor icon-theme tree, <out>/<n>x<n>/apps/<name>.png, so the
// installed icons are exactly the sizes the .ico holds.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/ico_directory.h"

namespace {

// The width and height a PNG's header gives, or 0 when it is not a PNG.
unsigned png_side(const ico::Image& image, bool height) {
  static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (image.size < 24 || std::memcmp(image.data, signature, 8) != 0 ||
      std::memcmp(image.data + 12, "IHDR", 4) != 0)
    return 0;
  const unsigned char* p = image.data + (height ? 20 : 16);
  return (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<unsigned char> file;
  std::vector<ico::Image> images;
  if (int status = ico::load(argc, argv, 4, "icon.ico out-dir icon-name", file, images))
    return status;
  for (const ico::Image& image : images) {
    const unsigned width = png_side(image, false), height = png_side(image, true);
    if (width != image.width || height != image.height || width != height) {
      std::fprintf(stderr, "%s: the %ux%u image is not a square PNG of that size\n", argv[1],
                   image.width, image.height);
      return 1;
    }
    const std::string side = std::to_string(width);
    const auto dir = std::filesystem::path(argv[2]) / (side + "x" + side) / "apps";
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / (std::string(argv[3]) + ".png"), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data), static_cast<std::streamsize>(image.size));
    if (!out.flush()) {
      std::fprintf(stderr, "cannot write %s\n", dir.c_str());
      return 1;
    }
  }
  return 0;
}
