/*
 * Converts between UTF-8 bytes and code points for the URL parser. decode_utf8 replaces each
 * ill-formed sequence with U+FFFD and keeps the rest, while append_utf8 and encode_utf8 write code
 * points back as bytes.
 */
#include "framework/url/utf8.h"

#include <cstdint>

namespace fw::url_detail {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Bounds of the second byte of a sequence; they exclude overlong forms and
// surrogates, which makes "maximal subpart" replacement fall out naturally.
struct LeadInfo {
  // needed counts continuation bytes, lower and upper bound only the first of them, and initial
  // holds the lead byte's payload bits.
  int needed;
  std::uint8_t lower;
  std::uint8_t upper;
  char32_t initial;
};

bool lead_info(std::uint8_t byte, LeadInfo& info) {
  // E0 needs A0 or more and F0 needs 90 or more, which rules out overlong forms. ED stops at 9F to
  // rule out surrogates, and F4 stops at 8F so nothing exceeds U+10FFFF. C0, C1, F5 to FF and
  // stray continuation bytes return false.
  if (byte >= 0xC2 && byte <= 0xDF) {
    info = {1, 0x80, 0xBF, static_cast<char32_t>(byte & 0x1F)};
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    info = {2, static_cast<std::uint8_t>(byte == 0xE0 ? 0xA0 : 0x80),
            static_cast<std::uint8_t>(byte == 0xED ? 0x9F : 0xBF),
            static_cast<char32_t>(byte & 0x0F)};
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    info = {3, static_cast<std::uint8_t>(byte == 0xF0 ? 0x90 : 0x80),
            static_cast<std::uint8_t>(byte == 0xF4 ? 0x8F : 0xBF),
            static_cast<char32_t>(byte & 0x07)};
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::u32string decode_utf8(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    if (byte < 0x80) {
      out.push_back(byte);
      ++i;
      continue;
    }
    LeadInfo info{};
    if (!lead_info(byte, info)) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    char32_t code_point = info.initial;
    std::size_t j = i + 1;
    int seen = 0;
    std::uint8_t lower = info.lower;
    std::uint8_t upper = info.upper;
    while (seen < info.needed && j < bytes.size()) {
      const auto next = static_cast<std::uint8_t>(bytes[j]);
      // A byte outside the range ends the sequence without being consumed, so it is examined again
      // as a possible lead: E2 82 41 gives U+FFFD then 'A'.
      if (next < lower || next > upper) break;
      code_point = (code_point << 6) | (next & 0x3F);
      lower = 0x80;
      upper = 0xBF;
      ++seen;
      ++j;
    }
    // A truncated prefix, including one cut off by the end of input, becomes a single replacement
    // character.
    out.push_back(seen == info.needed ? code_point : kReplacement);
    i = j;
  }
  return out;
}

void append_utf8(std::string& out, char32_t cp) {
  // The length follows from the value: U+00E9 is 0xE9 >> 6 = 3, giving 0xC3, then 0xE9 & 0x3F =
  // 0x29, giving 0xA9.
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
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

}  // namespace fw::url_detail
