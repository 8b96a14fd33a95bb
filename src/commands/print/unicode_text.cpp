/*
 * Keeps spooler bytes only when they form valid UTF-8; otherwise it yields empty text.
 */
#include "src/commands/print/unicode_text.h"

#include "framework/utf8.h"

namespace velmorika {

std::string utf8_or_empty(std::string_view bytes) {
  return fw::is_valid_utf8(bytes) ? std::string(bytes) : std::string();
}

}  // namespace velmorika
