/*
 * Turns the page's optional printer argument into a printer name, or none when it is missing or
 * Unicode-blank.
 */
#include "src/commands/print/printer_argument.h"

#include "src/commands/print/unicode_text.h"

namespace velmorika {

std::optional<std::string> usable_printer_argument(const std::optional<std::string>& printer) {
  if (!printer || is_unicode_blank(*printer)) return std::nullopt;
  return printer;
}

}  // namespace velmorika
