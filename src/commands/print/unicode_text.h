#pragma once
// The Unicode rules the print commands apply to UTF-8 text: a blank test with
// the White_Space property, and reading spooler bytes that may not be UTF-8.
#include <string>
#include <string_view>

#include "framework/utf8.h"

namespace velmorika {

using fw::is_unicode_blank;

// The text itself when it is valid UTF-8, else the empty string.
std::string utf8_or_empty(std::string_view bytes);

}  // namespace velmorika
