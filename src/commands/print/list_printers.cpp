/*
 * Builds the printer list from one spooler enumeration, with the default looked up once beforehand
 * rather than for each record.
 */
#include "src/commands/print/list_printers.h"

#include "src/commands/print/default_printer_name.h"
#include "src/commands/print/unicode_text.h"

namespace velmorika {

std::vector<PrinterInfo> list_printers(fw::Spooler& spooler) {
  const std::optional<std::string> default_name = default_printer_name(spooler);
  auto records = spooler.enum_printers();
  // The spooler's reason is for its own log, never for the page.
  if (!records) return {};

  std::vector<PrinterInfo> printers;
  printers.reserve(records->size());
  for (const fw::PrinterRecord& record : *records) {
    PrinterInfo info;
    info.name = utf8_or_empty(record.name);
    // Matching is exact text; an entry whose name converts to empty never matches, since
    // default_printer_name never returns an empty name.
    info.is_default = default_name.has_value() && info.name == *default_name;
    printers.push_back(std::move(info));
  }
  return printers;
}

}  // namespace velmorika
