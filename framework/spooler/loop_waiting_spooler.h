#pragma once
// A spooler whose calls never hold the event loop for long. The printing
// commands run on the event-loop thread, and a print server that has stopped
// answering would freeze the window and every other page call for as long
// as a call waits (libcups asks a local daemon without any time limit of its
// own). Here each call runs on a thread of its own while the calling thread
// goes on dispatching its main context, as a print job's pauses do, and the
// caller waits a bounded time: a call still waiting then is left to end on
// its own thread and fails ("the print server did not answer"; no default
// printer). Called where that context cannot be dispatched (another thread
// owns it), the call simply runs in place.
#include <chrono>
#include <memory>

#include "framework/spooler/spooler.h"

namespace fw {

class LoopWaitingSpooler final : public Spooler {
 public:
  // A local daemon answers within milliseconds, a loaded one well within a
  // second; a till waits a few seconds at most for a printer list or a drawer.
  static constexpr std::chrono::milliseconds kDefaultBound{3000};

  explicit LoopWaitingSpooler(std::shared_ptr<Spooler> inner,
                              std::chrono::milliseconds bound = kDefaultBound)
      : inner_(std::move(inner)), bound_(bound) {}

  std::optional<std::string> default_printer() override;
  Result<std::vector<PrinterRecord>> enum_printers() override;
  Result<PrinterHandle> open_printer(std::string_view name) override;
  Result<std::uint32_t> start_doc_printer(PrinterHandle printer, const DocInfo& doc) override;
  Status start_page_printer(PrinterHandle printer) override;
  Result<std::size_t> write_printer(PrinterHandle printer,
                                    std::span<const std::uint8_t> bytes) override;
  Status end_page_printer(PrinterHandle printer) override;
  Status end_doc_printer(PrinterHandle printer) override;
  Status close_printer(PrinterHandle printer) override;

 private:
  std::shared_ptr<Spooler> inner_;
  std::chrono::milliseconds bound_;
};

}  // namespace fw
