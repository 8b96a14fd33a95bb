#pragma once
// The spooler over CUPS (libcups): the printer list and the default as
// libcups reports them for this user (LPDEST, PRINTER, lpoptions, then the
// server's default), and RAW jobs streamed to a queue with Create-Job and
// Send-Document.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "framework/spooler/spooler.h"

namespace fw {

class CupsSpooler final : public Spooler {
 public:
  // server: a host, host:port or domain-socket path; none takes libcups'
  // own choice (the CUPS_SERVER variable, client.conf, the local socket).
  explicit CupsSpooler(std::optional<std::string> server = std::nullopt);
  ~CupsSpooler() override;  // drops any document left open
  CupsSpooler(const CupsSpooler&) = delete;
  CupsSpooler& operator=(const CupsSpooler&) = delete;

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
  struct OpenPrinter;

  OpenPrinter* find(PrinterHandle printer);
  void abandon_document(OpenPrinter& open);

  std::optional<std::string> server_;
  // Calls on open printers are serialised; the commands make them from one
  // thread anyway.
  std::mutex mutex_;
  std::map<std::uint64_t, std::unique_ptr<OpenPrinter>> open_;
  std::uint64_t next_handle_ = 1;
};

}  // namespace fw
