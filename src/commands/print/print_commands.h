#pragma once
// The page commands print_invoice and print_label: they fill in their
// default page size (and, for invoices, the optional margin) and print
// through print_html. Both run on the event-loop thread and end when the
// print job has ended.
#include <optional>
#include <string>

#include "framework/app.h"
#include "framework/invoke.h"
#include "framework/result.h"
#include "src/commands/print/print_result.h"

namespace velmorika {

inline constexpr double kInvoiceWidthInches = 3.15;
inline constexpr double kInvoiceHeightInches = 11.0;
inline constexpr double kLabelWidthInches = 2.244;
inline constexpr double kLabelHeightInches = 1.26;

fw::Result<PrintResult> print_invoice(const fw::AppHandle& app, std::string html,
                                      std::optional<std::string> printer,
                                      std::optional<double> width, std::optional<double> height,
                                      std::optional<double> margin);

// Labels never set margins.
fw::Result<PrintResult> print_label(const fw::AppHandle& app, std::string html,
                                    std::optional<std::string> printer, std::optional<double> width,
                                    std::optional<double> height);

// Resolves the call with the compact PrintResult, or rejects it with the
// error text.
void reply_print_result(const fw::Responder& responder, const fw::Result<PrintResult>& result);

}  // namespace velmorika
