#pragma once
// A spooler for unit tests: printers and a default set by the test, calls
// that fail on demand, and every call recorded in order ("open_printer:q1",
// "write_printer:1b70001 9fa" as hex, ...), so a test can check the exact
// sequence a command makes.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "framework/spooler/spooler.h"

namespace test_support {

class FakeSpooler : public fw::Spooler {
 public:
  enum class Call {
    kDefaultPrinter,
    kEnumPrinters,
    kOpenPrinter,
    kStartDoc,
    kStartPage,
    kWrite,
    kEndPage,
    kEndDoc,
    kClose,
  };

  // What the test sets up.
  std::vector<std::string> printers;  // enumerated in this order; open_printer knows only these
  std::optional<std::string> default_name;
  std::set<Call> failing;  // these calls fail

  // What the test reads back.
  std::vector<std::string> calls;
  std::vector<std::uint8_t> written;  // bytes of successful writes
  int open_count = 0;                 // printers opened and not yet closed

  std::optional<std::string> default_printer() override;
  fw::Result<std::vector<fw::PrinterRecord>> enum_printers() override;
  fw::Result<fw::PrinterHandle> open_printer(std::string_view name) override;
  fw::Result<std::uint32_t> start_doc_printer(fw::PrinterHandle printer,
                                              const fw::DocInfo& doc) override;
  fw::Status start_page_printer(fw::PrinterHandle printer) override;
  fw::Result<std::size_t> write_printer(fw::PrinterHandle printer,
                                        std::span<const std::uint8_t> bytes) override;
  fw::Status end_page_printer(fw::PrinterHandle printer) override;
  fw::Status end_doc_printer(fw::PrinterHandle printer) override;
  fw::Status close_printer(fw::PrinterHandle printer) override;

 private:
  static constexpr fw::PrinterHandle kHandle{42};

  // Records the call; an error when the test made it fail or the handle is
  // not the one open_printer gave.
  fw::Status enter(Call call, std::string entry, const fw::PrinterHandle* handle = nullptr);
};

}  // namespace test_support
