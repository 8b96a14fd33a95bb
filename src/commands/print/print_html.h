#pragma once
// The print pipeline shared by the invoice and label commands: checks the
// document, settles the printer, opens a hidden print worker window on the
// document as a data: URL, runs the silent print job on it, closes it and
// answers with a PrintResult or an error text.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/app.h"
#include "framework/result.h"
#include "src/commands/print/print_result.h"
#include "src/commands/print/print_worker_host.h"

namespace velmorika {

// Names the print worker windows; never reset, so labels are never reused
// within a run.
inline std::atomic<std::uint64_t> PRINT_WORKER_COUNTER{0};

inline constexpr std::string_view kPrintWorkerLabelPrefix = "print_worker_";
// The document's own calls of window.print must not open anything.
inline constexpr std::string_view kPrintWorkerStartScript = "window.print = function () {};";
inline constexpr std::string_view kEmptyDocumentText = "Nothing to print — the document is empty";
// The print system reads a printer name only up to a NUL, so such a name
// would print on another printer (or GTK's file printer) than the one given.
inline constexpr std::string_view kNulPrinterNameText =
    "Invalid printer name: it contains a NUL character";

// "data:text/html;base64," and the standard Base64 of the bytes.
std::string html_data_url(std::string_view html);

// Runs on the event-loop thread (called from another thread it runs there
// and waits). Width, height and margin in inches.
fw::Result<PrintResult> print_html(const fw::AppHandle& app, PrintWorkerHost& host,
                                   const std::string& html, std::optional<std::string> printer,
                                   double width, double height, std::optional<double> margin);

// With the app's print worker host.
fw::Result<PrintResult> print_html(const fw::AppHandle& app, const std::string& html,
                                   std::optional<std::string> printer, double width, double height,
                                   std::optional<double> margin);

}  // namespace velmorika
