/*
 * Implements the spooler interface in memory: every method first calls enter(), which appends a
 * text entry to calls and then checks the handle and the test's failure set, and only on success
 * does the method act. open_printer hands out one fixed handle and counts opens. Calls taking a
 * handle fail unless that handle is passed while an open is outstanding. Writes append their bytes
 * to written.
 */
#include "tests/support/fake_spooler.h"

#include <algorithm>
#include <cstdio>

namespace test_support {
namespace {

// Two lowercase hex digits per byte with no separator; an empty span gives an empty string.
std::string hex(std::span<const std::uint8_t> bytes) {
  std::string out;
  for (std::uint8_t byte : bytes) {
    char text[3];
    std::snprintf(text, sizeof text, "%02x", byte);
    out += text;
  }
  return out;
}

}  // namespace

fw::Status FakeSpooler::enter(Call call, std::string entry, const fw::PrinterHandle* handle) {
  // The entry is recorded before any check, so rejected and failed calls still appear in calls.
  calls.push_back(std::move(entry));
  // The handle check comes first, so a bad handle reports "bad handle" even when the call is also
  // in failing.
  if (handle != nullptr && (*handle != kHandle || open_count == 0)) {
    return fw::error("bad handle");
  }
  if (failing.contains(call)) return fw::error("injected failure");
  return {};
}

std::optional<std::string> FakeSpooler::default_printer() {
  // Any failure is reduced to no default, the same answer as an unset default_name.
  if (!enter(Call::kDefaultPrinter, "default_printer")) return std::nullopt;
  return default_name;
}

fw::Result<std::vector<fw::PrinterRecord>> FakeSpooler::enum_printers() {
  if (auto s = enter(Call::kEnumPrinters, "enum_printers"); !s) return fw::error(s.error());
  std::vector<fw::PrinterRecord> records;
  for (const std::string& name : printers) records.push_back({name});
  return records;
}

fw::Result<fw::PrinterHandle> FakeSpooler::open_printer(std::string_view name) {
  if (auto s = enter(Call::kOpenPrinter, "open_printer:" + std::string(name)); !s) {
    return fw::error(s.error());
  }
  if (std::find(printers.begin(), printers.end(), name) == printers.end()) {
    return fw::error("unknown printer");
  }
  ++open_count;
  return kHandle;
}

fw::Result<std::uint32_t> FakeSpooler::start_doc_printer(fw::PrinterHandle printer,
                                                         const fw::DocInfo& doc) {
  const std::string entry = "start_doc_printer:" + doc.doc_name + ":" + doc.datatype +
                            (doc.output_file ? ":" + *doc.output_file : "");
  if (auto s = enter(Call::kStartDoc, entry, &printer); !s) return fw::error(s.error());
  // Every successful start returns the same job id.
  return 7u;
}

fw::Status FakeSpooler::start_page_printer(fw::PrinterHandle printer) {
  return enter(Call::kStartPage, "start_page_printer", &printer);
}

fw::Result<std::size_t> FakeSpooler::write_printer(fw::PrinterHandle printer,
                                                   std::span<const std::uint8_t> bytes) {
  if (auto s = enter(Call::kWrite, "write_printer:" + hex(bytes), &printer); !s) {
    return fw::error(s.error());
  }
  written.insert(written.end(), bytes.begin(), bytes.end());
  return bytes.size();
}

fw::Status FakeSpooler::end_page_printer(fw::PrinterHandle printer) {
  return enter(Call::kEndPage, "end_page_printer", &printer);
}

fw::Status FakeSpooler::end_doc_printer(fw::PrinterHandle printer) {
  return enter(Call::kEndDoc, "end_doc_printer", &printer);
}

fw::Status FakeSpooler::close_printer(fw::PrinterHandle printer) {
  auto s = enter(Call::kClose, "close_printer", &printer);
  // The open count drops even when the call failed, but only for the known handle and never below
  // zero.
  if (printer == kHandle && open_count > 0) --open_count;
  return s;
}

}  // namespace test_support
