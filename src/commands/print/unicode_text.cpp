#include "src/commands/print/unicode_text.h"

#include "framework/utf8.h"

namespace velmorika {

bool is_unicode_blank(std::string_view utf8) {
  while (!utf8.empty()) {
    const fw::Utf8Char c = fw::next_utf8(utf8);
    if (!c.valid || !fw::is_unicode_white_space(c.code_point)) return false;
    utf8.remove_prefix(c.length);
  }
  return true;
}

std::string utf8_or_empty(std::string_view bytes) {
  return fw::is_valid_utf8(bytes) ? std::string(bytes) : std::string();
}

}  // namespace velmorika
