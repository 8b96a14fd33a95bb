/*
 * Decides which code points a URL component must percent-encode, and performs the encoding and
 * decoding. The parser calls append_percent_encoded once per code point, using the set for the
 * component it is building. percent_decode works on text that is already serialised.
 */
#include "framework/url/percent_encoding.h"

#include "framework/utf8.h"

namespace fw::url_detail {

namespace {

// The c < 0x80 test comes before the narrowing cast, so a code point such as U+0120 is not
// mistaken for the space it would truncate to.
bool is_one_of(char32_t c, std::string_view chars) {
  return c < 0x80 && chars.find(static_cast<char>(c)) != std::string_view::npos;
}

// Only valid after is_ascii_hex_digit; anything that is not a digit or a lowercase letter is
// treated as an uppercase letter.
int hex_value(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  return static_cast<int>(c - 'A' + 10);
}

}  // namespace

bool is_ascii_hex_digit(char32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool in_encode_set(char32_t c, EncodeSet set) {
  // Everything outside printable ASCII, including DEL and all non-ASCII, is in every set, so the
  // cases below list only printable additions.
  if (c < 0x20 || c > 0x7E) return true;
  switch (set) {
    case EncodeSet::kC0Control:
      return false;
    case EncodeSet::kFragment:
      return is_one_of(c, " \"<>`");
    case EncodeSet::kQuery:
      return is_one_of(c, " \"#<>");
    case EncodeSet::kSpecialQuery:
      return is_one_of(c, " \"#<>'");
    case EncodeSet::kPath:
      return is_one_of(c, " \"#<>?`{}");
    case EncodeSet::kUserinfo:
      return is_one_of(c, " \"#<>?`{}/:;=@[\\]^|");
    case EncodeSet::kComponent:
      return is_one_of(c, " \"#<>?`{}/:;=@[\\]^|$%&+,");
  }
  return true;
}

void append_percent_encoded(std::string& out, char32_t c, EncodeSet set) {
  if (!in_encode_set(c, set)) {
    out.push_back(static_cast<char>(c));
    return;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string bytes;
  // The UTF-8 bytes are encoded, not the code point itself: U+00E9 becomes "%C3%A9".
  append_utf8(bytes, c);
  for (unsigned char byte : bytes) {
    out.push_back('%');
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0x0F]);
  }
}

std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '%' && i + 2 < input.size() && is_ascii_hex_digit(input[i + 1]) &&
        is_ascii_hex_digit(input[i + 2])) {
      // Two hex digits give one byte, for example "%2f" becomes '/'; i += 2 skips the digits just
      // consumed.
      out.push_back(static_cast<char>(hex_value(input[i + 1]) * 16 + hex_value(input[i + 2])));
      i += 2;
    } else {
      out.push_back(input[i]);
    }
  }
  return out;
}

}  // namespace fw::url_detail
