#pragma once
// The image directory of an .ico file, for the build tools that take images
// out of icons/icon.ico. Entries that point outside the file end the list.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace ico {

struct Image {
  unsigned width;  // 256 is stored as 0 in the directory
  unsigned height;
  const unsigned char* data;
  std::size_t size;
};

inline std::vector<unsigned char> read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), {});
}

inline std::vector<Image> images(const std::vector<unsigned char>& ico) {
  auto le32 = [](const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
  };
  std::vector<Image> out;
  if (ico.size() < 6) return out;
  const unsigned count = ico[4] | (ico[5] << 8);
  for (unsigned i = 0; i < count; ++i) {
    if (6 + 16 * (i + 1) > ico.size()) break;
    const unsigned char* entry = ico.data() + 6 + 16 * i;
    const std::uint64_t size = le32(entry + 8), offset = le32(entry + 12);
    if (offset + size > ico.size()) break;
    out.push_back({entry[0] == 0 ? 256u : entry[0], entry[1] == 0 ? 256u : entry[1],
                   ico.data() + offset, static_cast<std::size_t>(size)});
  }
  return out;
}

// Reads the .ico a build tool gets as argv[1] into `file` and `images`.
// Returns 0, or the tool's exit code after saying why: 2 for a wrong command
// line, 1 for a file that is not an icon.
inline int load(int argc, char** argv, int expected_argc, const char* usage,
                std::vector<unsigned char>& file, std::vector<Image>& images) {
  if (argc != expected_argc) {
    std::fprintf(stderr, "usage: %s %s\n", argv[0], usage);
    return 2;
  }
  file = read_file(argv[1]);
  images = ico::images(file);
  if (images.empty()) {
    std::fprintf(stderr, "%s: not an icon file\n", argv[1]);
    return 1;
  }
  return 0;
}

}  // namespace ico
