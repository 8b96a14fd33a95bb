#include "framework/utf8.h"

#include <cstdint>

namespace fw {

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<std::uint8_t>(bytes[i]);
    int needed = 0;
    std::uint8_t lower = 0x80;
    std::uint8_t upper = 0xBF;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      needed = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      needed = 2;
      if (lead == 0xE0) lower = 0xA0;
      if (lead == 0xED) upper = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      needed = 3;
      if (lead == 0xF0) lower = 0x90;
      if (lead == 0xF4) upper = 0x8F;
    } else {
      return false;
    }
    if (bytes.size() - i - 1 < static_cast<std::size_t>(needed)) return false;
    for (int k = 1; k <= needed; ++k) {
      const auto next = static_cast<std::uint8_t>(bytes[i + k]);
      if (next < lower || next > upper) return false;
      lower = 0x80;
      upper = 0xBF;
    }
    i += static_cast<std::size_t>(needed) + 1;
  }
  return true;
}

}  // namespace fw
