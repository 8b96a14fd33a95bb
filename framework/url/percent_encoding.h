#pragma once
// The percent-encode sets of URLs and the encode/decode steps built on them.
#include <string>
#include <string_view>

namespace fw::url_detail {

// Each set includes the ones above it in this list, except kSpecialQuery,
// which is kQuery plus the apostrophe.
enum class EncodeSet {
  kC0Control,
  kFragment,
  kQuery,
  kSpecialQuery,
  kPath,
  kUserinfo,
  kComponent,
};

bool in_encode_set(char32_t code_point, EncodeSet set);

// Appends the code point as UTF-8, each byte as %XX when it is in the set.
void append_percent_encoded(std::string& out, char32_t code_point, EncodeSet set);

// Turns every %XX into its byte; a % not followed by two hex digits stays.
std::string percent_decode(std::string_view input);

bool is_ascii_hex_digit(char32_t c);

}  // namespace fw::url_detail
