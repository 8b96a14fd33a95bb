#pragma once
// UTF-8 as the Encoding Standard reads it: overlong forms, surrogates and
// values past U+10FFFF are invalid, and an invalid sequence is replaced by its
// maximal subpart (one U+FFFD each), as a browser's decoder does.
#include <cstddef>
#include <string>
#include <string_view>

namespace fw {

struct Utf8Char {
  char32_t code_point = 0xFFFD;
  std::size_t length = 1;  // bytes consumed; for an invalid sequence, its maximal subpart
  bool valid = false;
};

// The character at the front of text, which must not be empty.
Utf8Char next_utf8(std::string_view text);

bool is_valid_utf8(std::string_view bytes);

// The code points, each invalid sequence as one U+FFFD.
std::u32string decode_utf8(std::string_view bytes);

// The text with each invalid sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

void append_utf8(std::string& out, char32_t code_point);
std::string encode_utf8(std::u32string_view code_points);

// The code points with the Unicode White_Space property.
bool is_unicode_white_space(char32_t code_point);

// True when the text is empty or holds only White_Space characters.
bool is_unicode_blank(std::string_view utf8);

}  // namespace fw
