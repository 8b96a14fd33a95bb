#include "src/commands/print/kick_drawer.h"

#include <tuple>

#include "src/commands/print/default_printer_name.h"
#include "src/commands/print/printer_argument.h"

namespace velmorika {
namespace {

// Writes the pulse as one page of one RAW document on an open printer.
// Page and document are ended whatever the write did.
fw::Status send_pulse(fw::Spooler& spooler, fw::PrinterHandle handle) {
  const fw::DocInfo doc{.doc_name = std::string(kDrawerDocName),
                        .output_file = std::nullopt,
                        .datatype = std::string(fw::kRawDatatype)};
  if (!spooler.start_doc_printer(handle, doc)) return fw::error("StartDocPrinter failed");

  std::ignore = spooler.start_page_printer(handle);
  const auto written = spooler.write_printer(handle, kDrawerPulse);
  std::ignore = spooler.end_page_printer(handle);
  const auto ended = spooler.end_doc_printer(handle);

  if (!written) return fw::error("WritePrinter failed");
  // Ending the document is when the spooler takes the job; a job it refused
  // never reaches the drawer, so that is no success.
  if (!ended) return fw::error("EndDocPrinter failed");
  return {};
}

}  // namespace

fw::Result<PrintResult> kick_drawer(fw::Spooler& spooler,
                                    const std::optional<std::string>& printer) {
  std::optional<std::string> name = usable_printer_argument(printer);
  if (!name) name = default_printer_name(spooler);
  if (!name) return fw::error("No printer selected for the cash drawer");

  const auto handle = spooler.open_printer(*name);
  if (!handle) return fw::error("Could not open printer '" + *name + "'");

  const fw::Status sent = send_pulse(spooler, *handle);
  std::ignore = spooler.close_printer(*handle);
  if (!sent) return fw::error(sent.error());
  return print_succeeded(std::move(name));
}

}  // namespace velmorika
