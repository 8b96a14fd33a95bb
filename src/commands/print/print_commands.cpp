/*
 * Maps each print command's optional arguments onto print_html, using the header's page-size
 * defaults and no margin for labels; reply_print_result turns either outcome into the page's
 * answer.
 */
#include "src/commands/print/print_commands.h"

#include "src/commands/print/print_html.h"

namespace velmorika {

fw::Result<PrintResult> print_invoice(const fw::AppHandle& app, std::string html,
                                      std::optional<std::string> printer,
                                      std::optional<double> width, std::optional<double> height,
                                      std::optional<double> margin) {
  // Only an absent size takes the default; a given zero or negative value is passed on as it is.
  return print_html(app, html, std::move(printer), width.value_or(kInvoiceWidthInches),
                    height.value_or(kInvoiceHeightInches), margin);
}

fw::Result<PrintResult> print_label(const fw::AppHandle& app, std::string html,
                                    std::optional<std::string> printer, std::optional<double> width,
                                    std::optional<double> height) {
  return print_html(app, html, std::move(printer), width.value_or(kLabelWidthInches),
                    height.value_or(kLabelHeightInches), std::nullopt);
}

void reply_print_result(const fw::Responder& responder, const fw::Result<PrintResult>& result) {
  // Success resolves with to_json, not to_wire, so the responder receives a JSON value.
  if (result)
    responder.resolve(result->to_json());
  else
    responder.reject(result.error());
}

}  // namespace velmorika
