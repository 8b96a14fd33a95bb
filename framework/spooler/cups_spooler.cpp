#include "framework/spooler/cups_spooler.h"

#include <cups/cups.h>
#include <strings.h>

#include <algorithm>
#include <cctype>

namespace fw {
namespace {

// Long enough for a loaded local daemon, short enough not to freeze the
// event loop for long when the server is gone.
constexpr int kConnectTimeoutMs = 5000;
// How long a request waits for the server's answer: a local daemon answers
// in milliseconds, a loaded one well within a second; one that has hung
// (it still takes connections) would otherwise be waited for without end.
constexpr double kAnswerTimeoutSeconds = 3.0;

struct HttpClose {
  void operator()(http_t* http) const { httpClose(http); }
};
using HttpPtr = std::unique_ptr<http_t, HttpClose>;

// The destinations of one cupsGetDests2 call, freed with it.
class DestList {
 public:
  DestList() = default;
  ~DestList() { cupsFreeDests(count_, dests_); }
  DestList(const DestList&) = delete;
  DestList& operator=(const DestList&) = delete;

  int* count() { return &count_; }
  cups_dest_t** dests() { return &dests_; }
  std::span<const cups_dest_t> items() const {
    return {dests_, static_cast<std::size_t>(count_ > 0 ? count_ : 0)};
  }

 private:
  int count_ = 0;
  cups_dest_t* dests_ = nullptr;
};

// A port number: one to five digits.
bool is_port(std::string_view text) {
  return !text.empty() && text.size() <= 5 &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

Result<HttpPtr> connect(const std::optional<std::string>& server) {
  std::string host = server ? *server : cupsServer();
  int port = ippPort();
  if (server && !host.starts_with('/')) {
    // "host:port" or "[v6]:port"; a bare IPv6 literal has more colons.
    const auto colon = host.rfind(':');
    if (colon != std::string::npos && is_port(host.substr(colon + 1)) &&
        (host.find(':') == colon || host.starts_with('['))) {
      port = std::stoi(host.substr(colon + 1));
      host.resize(colon);
    }
  }
  http_t* http = httpConnect2(host.c_str(), port, nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              kConnectTimeoutMs, nullptr);
  if (http == nullptr) return error("cannot reach the print server " + host);
  httpSetTimeout(http, kAnswerTimeoutSeconds, nullptr, nullptr);
  return HttpPtr(http);
}

// True when libcups' last status is an error. "Not found" from the printer
// list only means there are no printers.
bool last_call_failed() {
  const ipp_status_t status = cupsLastError();
  return status > IPP_STATUS_OK_EVENTS_COMPLETE && status != IPP_STATUS_ERROR_NOT_FOUND;
}

}  // namespace

// A printer opened by open_printer, with the job being written to it.
struct CupsSpooler::OpenPrinter {
  HttpPtr http;      // the connection that carries this printer's document
  std::string name;  // the queue name as CUPS spells it
  int job_id = 0;    // the open document's job, 0 when none
  bool page_open = false;
  bool broken = false;  // a write failed: the document can only be dropped
};

CupsSpooler::CupsSpooler(std::optional<std::string> server) : server_(std::move(server)) {}

CupsSpooler::~CupsSpooler() {
  std::lock_guard lock(mutex_);
  for (auto& [handle, open] : open_) abandon_document(*open);
}

std::optional<std::string> CupsSpooler::default_printer() {
  auto http = connect(server_);
  if (!http) return std::nullopt;
  DestList list;
  *list.count() = cupsGetDests2(http->get(), list.dests());
  for (const cups_dest_t& dest : list.items()) {
    // A default instance (lpoptions "Default q/inst") still prints to its queue.
    if (dest.is_default) return std::string(dest.name);
  }
  return std::nullopt;
}

Result<std::vector<PrinterRecord>> CupsSpooler::enum_printers() {
  auto http = TRY(connect(server_));
  DestList list;
  *list.count() = cupsGetDests2(http.get(), list.dests());
  if (*list.count() == 0 && last_call_failed()) return error(cupsLastErrorString());
  std::vector<PrinterRecord> printers;
  for (const cups_dest_t& dest : list.items()) {
    // Instances are saved option sets of a queue, not printers of their own.
    if (dest.instance == nullptr) printers.push_back({dest.name});
  }
  return printers;
}

Result<PrinterHandle> CupsSpooler::open_printer(std::string_view name) {
  // An embedded NUL would silently name a different queue.
  if (name.empty() || name.find('\0') != std::string_view::npos) {
    return error("invalid printer name");
  }
  auto http = connect(server_);
  if (!http) return error(http.error());
  DestList list;
  *list.count() = cupsGetDests2(http->get(), list.dests());
  const std::string wanted(name);
  const cups_dest_t* dest = cupsGetDest(wanted.c_str(), nullptr, *list.count(), *list.dests());
  if (dest == nullptr) return error("no printer named " + wanted);

  auto open = std::make_unique<OpenPrinter>();
  open->http = std::move(*http);
  open->name = dest->name;
  std::lock_guard lock(mutex_);
  const PrinterHandle handle{next_handle_++};
  open_.emplace(handle.value, std::move(open));
  return handle;
}

Result<std::uint32_t> CupsSpooler::start_doc_printer(PrinterHandle printer, const DocInfo& doc) {
  std::lock_guard lock(mutex_);
  OpenPrinter* open = find(printer);
  if (open == nullptr) return error("invalid printer handle");
  if (open->job_id != 0) return error("a document is already open");
  if (strcasecmp(doc.datatype.c_str(), std::string(kRawDatatype).c_str()) != 0) {
    return error("unsupported data type " + doc.datatype);
  }
  // Spooling to a file is not offered: the printer is the only target.
  if (doc.output_file) return error("output files are not supported");
  if (!open->http) {  // lost when an earlier document was dropped
    auto http = connect(server_);
    if (!http) return error(http.error());
    open->http = std::move(*http);
  }

  const int job_id =
      cupsCreateJob(open->http.get(), open->name.c_str(), doc.doc_name.c_str(), 0, nullptr);
  // A job id of 0 is a failure even when later calls would look fine.
  if (job_id <= 0) return error(std::string("Create-Job failed: ") + cupsLastErrorString());
  open->job_id = job_id;
  open->broken = false;
  if (cupsStartDocument(open->http.get(), open->name.c_str(), job_id, doc.doc_name.c_str(),
                        CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
    const std::string reason = cupsLastErrorString();
    abandon_document(*open);
    return error("Send-Document failed: " + reason);
  }
  return static_cast<std::uint32_t>(job_id);
}

Status CupsSpooler::start_page_printer(PrinterHandle printer) {
  std::lock_guard lock(mutex_);
  OpenPrinter* open = find(printer);
  if (open == nullptr) return error("invalid printer handle");
  if (open->job_id == 0) return error("no document is open");
  if (open->page_open) return error("a page is already open");
  open->page_open = true;
  return {};
}

Result<std::size_t> CupsSpooler::write_printer(PrinterHandle printer,
                                               std::span<const std::uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  OpenPrinter* open = find(printer);
  if (open == nullptr) return error("invalid printer handle");
  if (open->job_id == 0) return error("no document is open");
  if (open->broken) return error("the document was interrupted");
  if (bytes.empty()) return std::size_t{0};
  if (cupsWriteRequestData(open->http.get(), reinterpret_cast<const char*>(bytes.data()),
                           bytes.size()) != HTTP_STATUS_CONTINUE) {
    open->broken = true;
    return error(std::string("write failed: ") + cupsLastErrorString());
  }
  return bytes.size();
}

Status CupsSpooler::end_page_printer(PrinterHandle printer) {
  std::lock_guard lock(mutex_);
  OpenPrinter* open = find(printer);
  if (open == nullptr) return error("invalid printer handle");
  if (!open->page_open) return error("no page is open");
  open->page_open = false;
  return {};
}

Status CupsSpooler::end_doc_printer(PrinterHandle printer) {
  std::lock_guard lock(mutex_);
  OpenPrinter* open = find(printer);
  if (open == nullptr) return error("invalid printer handle");
  if (open->job_id == 0) return error("no document is open");
  if (open->broken) {
    abandon_document(*open);
    return error("the document was interrupted and has been dropped");
  }
  if (cupsFinishDocument(open->http.get(), open->name.c_str()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
    const std::string reason = cupsLastErrorString();
    abandon_document(*open);
    return error("finishing the document failed: " + reason);
  }
  open->job_id = 0;
  open->page_open = false;
  return {};
}

Status CupsSpooler::close_printer(PrinterHandle printer) {
  std::unique_ptr<OpenPrinter> open;
  {
    std::lock_guard lock(mutex_);
    auto it = open_.find(printer.value);
    if (it == open_.end()) return error("invalid printer handle");
    open = std::move(it->second);
    open_.erase(it);
    // A document never ended must not print half: drop it.
    abandon_document(*open);
  }
  return {};
}

CupsSpooler::OpenPrinter* CupsSpooler::find(PrinterHandle printer) {
  auto it = open_.find(printer.value);
  return it == open_.end() ? nullptr : it->second.get();
}

void CupsSpooler::abandon_document(OpenPrinter& open) {
  if (open.job_id == 0) return;
  const int job_id = open.job_id;
  open.job_id = 0;
  open.page_open = false;
  open.broken = false;
  // The connection is mid-request; closing it ends the upload, and the job
  // is cancelled over a fresh connection.
  open.http.reset();
  if (auto http = connect(server_)) {
    cupsCancelJob2(http->get(), open.name.c_str(), job_id, 0);
    open.http = std::move(*http);
  }
}

}  // namespace fw
