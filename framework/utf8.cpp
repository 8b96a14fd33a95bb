/*
 * Decodes and encodes UTF-8, with next_utf8 as the one decoder that every reading function loops
 * over, dropping its length from the front each step. Validation, decoding, lossy repair and the
 * blank test differ only in what they do with an invalid character. append_utf8 does the reverse
 * for one code point, and encode_utf8 repeats it. No state is shared.
 */
#include "framework/utf8.h"

#include <cstdint>

namespace fw {

// Reads text[0] without a check, so callers loop only while the text is non-empty.
Utf8Char next_utf8(std::string_view text) {
  const auto lead = static_cast<std::uint8_t>(text[0]);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t needed = 0;
  char32_t value = 0;
  // The allowed range of the second byte excludes overlong forms and
  // surrogates, which makes maximal-subpart replacement fall out naturally.
  std::uint8_t low = 0x80, high = 0xBF;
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
    // Lead bytes 80 to C1 and F5 to FF take the defaults: one U+FFFD for one byte.
    return {};
  }
  std::size_t i = 1;
  for (; i <= needed; ++i) {
    // A truncated sequence counts only the bytes present: E2 82 at the end of the text gives
    // length 2 and one U+FFFD.
    if (i >= text.size()) return {0xFFFD, i, false};
    const auto byte = static_cast<std::uint8_t>(text[i]);
    const std::uint8_t min = i == 1 ? low : 0x80, max = i == 1 ? high : 0xBF;
    // The bad byte is not consumed, so it starts the next character: ED A0 80 fails at A0 (above
    // 9F) with length 1, then A0 and 80 each give a U+FFFD, three in all.
    if (byte < min || byte > max) return {0xFFFD, i, false};
    value = (value << 6) | (byte & 0x3F);
  }
  // i ends at needed + 1, the sequence length; E2 82 AC builds 2, then 0x82, then 0x20AC.
  return {value, i, true};
}

bool is_valid_utf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const Utf8Char c = next_utf8(bytes);
    if (!c.valid) return false;
    bytes.remove_prefix(c.length);
  }
  return true;
}

std::u32string decode_utf8(std::string_view bytes) {
  std::u32string out;
  // Each code point takes at least one byte, so this is an upper bound.
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const Utf8Char c = next_utf8(bytes);
    out.push_back(c.valid ? c.code_point : char32_t(0xFFFD));
    bytes.remove_prefix(c.length);
  }
  return out;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const Utf8Char c = next_utf8(bytes);
    // Valid bytes are copied unchanged, while an invalid subpart becomes the three-byte encoding
    // of U+FFFD, so the output can outgrow the reserve.
    if (c.valid)
      out.append(bytes.substr(0, c.length));
    else
      out.append("\xEF\xBF\xBD");
    bytes.remove_prefix(c.length);
  }
  return out;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // For 0x20AC: E0|2, 80|2, 80|2C, giving E2 82 AC.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string encode_utf8(std::u32string_view code_points) {
  std::string out;
  out.reserve(code_points.size());
  for (char32_t cp : code_points) append_utf8(out, cp);
  return out;
}

bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

bool is_unicode_blank(std::string_view utf8) {
  while (!utf8.empty()) {
    const Utf8Char c = next_utf8(utf8);
    // An invalid byte ends the scan with false, just as a non-space character does.
    if (!c.valid || !is_unicode_white_space(c.code_point)) return false;
    utf8.remove_prefix(c.length);
  }
  return true;
}

}  // namespace fw
