#include "src/commands/print/print_html.h"

#include <sodium.h>

#include <algorithm>
#include <cmath>

#include "framework/url/url.h"
#include "src/commands/print/printer_argument.h"
#include "src/commands/print/unicode_text.h"
#include "src/commands/print/webview2_print.h"

namespace velmorika {
namespace {

// Given, finite and not negative; -0 counts as 0.
std::optional<double> usable_margin(std::optional<double> margin) {
  if (!margin || !std::isfinite(*margin) || *margin < 0) return std::nullopt;
  return *margin == 0 ? 0.0 : *margin;
}

fw::Status parse_absolute_url(const std::string& url) {
  if (!fw::Url::parse(url)) return fw::error("not a valid absolute URL");
  return {};
}

fw::WindowConfig print_worker_config(std::string label, std::string url) {
  fw::WindowConfig config;
  config.label = std::move(label);
  config.url = std::move(url);
  config.visible = false;
  config.decorations = false;
  // The document's bytes are UTF-8 by construction; one that names its own
  // charset is still read in it.
  config.default_charset = "utf-8";
  return config;
}

fw::Result<PrintResult> run_print(const fw::AppHandle& app, PrintWorkerHost& host,
                                  const std::string& html, std::optional<std::string> printer,
                                  double width, double height, std::optional<double> margin) {
  // Before anything else: no guard below may judge a name the print system
  // would read differently.
  if (printer && printer->find('\0') != std::string::npos)
    return fw::error(std::string(kNulPrinterNameText));
  if (is_unicode_blank(html)) return fw::error(std::string(kEmptyDocumentText));
  margin = usable_margin(margin);
  printer = usable_printer_argument(printer);
  if (!printer) printer = host.default_printer_name();

  const std::string url = html_data_url(html);
  if (auto parsed = parse_absolute_url(url); !parsed)
    return fw::error("invalid print url: " + parsed.error());

  const std::string label =
      std::string(kPrintWorkerLabelPrefix) + std::to_string(PRINT_WORKER_COUNTER.fetch_add(1));
  auto window = host.create_print_worker(app, print_worker_config(label, url),
                                         std::string(kPrintWorkerStartScript));
  if (!window) return fw::error("could not create print worker: " + window.error());

  auto slot = std::make_shared<PrintOutcomeSlot>();
  PrintJob job{
      .margin = margin, .printer = printer, .outcome = slot, .width = width, .height = height};
  auto ran = host.run_on_native_webview(
      app, *window,
      [job = std::move(job), &host](fw::PrintController& controller,
                                    fw::PrintEnvironment& environment) mutable {
        webview2_print(std::move(job), controller, environment, host.pause());
      });
  std::ignore = (*window)->close();  // a window that will not close changes nothing
  if (!ran) return fw::error("could not prepare print worker: " + ran.error());

  auto outcome = slot->take();
  if (!outcome) return fw::error("print worker did not run");
  return *outcome;
}

}  // namespace

std::string html_data_url(std::string_view html) {
  std::string url = "data:text/html;base64,";
  const std::size_t encoded_size =
      sodium_base64_encoded_len(html.size(), sodium_base64_VARIANT_ORIGINAL);
  std::string encoded(encoded_size, '\0');
  sodium_bin2base64(encoded.data(), encoded.size(),
                    reinterpret_cast<const unsigned char*>(html.data()), html.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  encoded.resize(encoded_size - 1);  // the terminating NUL
  return url + encoded;
}

fw::Result<PrintResult> print_html(const fw::AppHandle& app, PrintWorkerHost& host,
                                   const std::string& html, std::optional<std::string> printer,
                                   double width, double height, std::optional<double> margin) {
  // Windows and the job's nested waits belong to the event-loop thread; a
  // caller elsewhere gets the job run there rather than a job that never ran.
  return app->main_thread().run_sync(
      [&] { return run_print(app, host, html, std::move(printer), width, height, margin); });
}

fw::Result<PrintResult> print_html(const fw::AppHandle& app, const std::string& html,
                                   std::optional<std::string> printer, double width, double height,
                                   std::optional<double> margin) {
  return print_html(app, print_worker_host(app), html, std::move(printer), width, height, margin);
}

}  // namespace velmorika
