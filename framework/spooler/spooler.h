#pragma once
// The print spooler as the printing commands see it: the calls of a classic
// spooler (enumerate printers, default printer, open, start document, start
// page, write, end page, end document, close), each with its own success or
// failure. The commands keep their algorithm and texts over this seam; the
// CUPS backend is one implementation, a recording fake another.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/result.h"

namespace fw {

// An open printer. Opaque to callers; valid from a successful open_printer
// until close_printer.
struct PrinterHandle {
  std::uint64_t value = 0;
  friend bool operator==(PrinterHandle, PrinterHandle) = default;
};

// The one data type every backend must pass through untouched.
inline constexpr std::string_view kRawDatatype = "RAW";

// The document record of start_doc_printer.
struct DocInfo {
  std::string doc_name;                    // the job's title
  std::optional<std::string> output_file;  // none: the printer itself
  std::string datatype{kRawDatatype};
};

// One printer of the enumeration. The name is the spooler's bytes as they
// are (normally UTF-8); callers decide how strictly to read them.
struct PrinterRecord {
  std::string name;
};

class Spooler {
 public:
  virtual ~Spooler() = default;

  // The user's default printer, or none when there is none or the lookup
  // failed.
  [[nodiscard]] virtual std::optional<std::string> default_printer() = 0;

  // The local printers in the spooler's own order; an error when the
  // spooler cannot be asked.
  [[nodiscard]] virtual Result<std::vector<PrinterRecord>> enum_printers() = 0;

  // Fails when no printer of that name exists or it cannot be reached.
  [[nodiscard]] virtual Result<PrinterHandle> open_printer(std::string_view name) = 0;

  // Starts one document; returns its job id (never 0).
  [[nodiscard]] virtual Result<std::uint32_t> start_doc_printer(PrinterHandle printer,
                                                                const DocInfo& doc) = 0;
  [[nodiscard]] virtual Status start_page_printer(PrinterHandle printer) = 0;

  // Returns the number of bytes taken.
  [[nodiscard]] virtual Result<std::size_t> write_printer(PrinterHandle printer,
                                                          std::span<const std::uint8_t> bytes) = 0;
  [[nodiscard]] virtual Status end_page_printer(PrinterHandle printer) = 0;

  // Hands the document to the printer; a document that is never ended is
  // dropped when the printer is closed.
  [[nodiscard]] virtual Status end_doc_printer(PrinterHandle printer) = 0;
  [[nodiscard]] virtual Status close_printer(PrinterHandle printer) = 0;
};

}  // namespace fw
