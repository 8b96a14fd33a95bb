#include "src/commands/print/default_printer_name.h"

#include "framework/utf8.h"

namespace velmorika {

std::optional<std::string> default_printer_name(fw::Spooler& spooler) {
  std::optional<std::string> name = spooler.default_printer();
  if (!name) return std::nullopt;
  // A name padded with NULs by the spooler is the name before them.
  while (!name->empty() && name->back() == '\0') name->pop_back();
  // No printer has an empty name; treat it as "no default" rather than
  // sending jobs to "".
  if (name->empty()) return std::nullopt;
  return fw::utf8_lossy(*name);
}

}  // namespace velmorika
