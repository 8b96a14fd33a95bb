#pragma once
// The few Unicode rules the print commands need on UTF-8 text: blank tests
// with the Unicode White_Space property, and reading spooler bytes that may
// not be valid UTF-8.
#include <string>
#include <string_view>

namespace velmorika {

// True for the code points with the Unicode White_Space property.
bool is_unicode_white_space(char32_t code_point);

// True when the text is empty or holds only White_Space characters.
bool is_unicode_blank(std::string_view utf8);

// The text itself when it is valid UTF-8, else the empty string.
std::string utf8_or_empty(std::string_view bytes);

// The text with every invalid sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace velmorika
