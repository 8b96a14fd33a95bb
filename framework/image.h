#pragma once
#include <cstdint>
#include <span>

namespace fw {

// Raw straight RGBA pixels, rows top to bottom.
struct Image {
  std::span<const std::uint8_t> rgba;
  int width = 0;
  int height = 0;
};

}  // namespace fw
