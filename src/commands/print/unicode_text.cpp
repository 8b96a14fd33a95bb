#include "src/commands/print/unicode_text.h"

#include <cstdint>

namespace velmorika {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

struct Decoded {
  char32_t code_point = 0;
  std::size_t length = 1;  // bytes consumed; for an invalid sequence, its maximal subpart
  bool valid = false;
};

// Decodes one UTF-8 sequence at the front of text (which is not empty),
// rejecting overlong forms, surrogates and values past U+10FFFF.
Decoded decode_one(std::string_view text) {
  const auto lead = static_cast<std::uint8_t>(text[0]);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t needed = 0;
  char32_t value = 0;
  std::uint8_t low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1, value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2, value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3, value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {};
  }
  std::size_t i = 1;
  for (; i <= needed; ++i) {
    if (i >= text.size()) return {0, i, false};
    const auto byte = static_cast<std::uint8_t>(text[i]);
    const std::uint8_t min = i == 1 ? low : 0x80, max = i == 1 ? high : 0xBF;
    if (byte < min || byte > max) return {0, i, false};
    value = (value << 6) | (byte & 0x3F);
  }
  return {value, i, true};
}

}  // namespace

bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

bool is_unicode_blank(std::string_view utf8) {
  while (!utf8.empty()) {
    const Decoded d = decode_one(utf8);
    if (!d.valid || !is_unicode_white_space(d.code_point)) return false;
    utf8.remove_prefix(d.length);
  }
  return true;
}

std::string utf8_or_empty(std::string_view bytes) {
  for (std::string_view rest = bytes; !rest.empty();) {
    const Decoded d = decode_one(rest);
    if (!d.valid) return {};
    rest.remove_prefix(d.length);
  }
  return std::string(bytes);
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const Decoded d = decode_one(bytes);
    if (d.valid) {
      out.append(bytes.substr(0, d.length));
    } else {
      out.append(kReplacement);
    }
    bytes.remove_prefix(d.length);
  }
  return out;
}

}  // namespace velmorika
