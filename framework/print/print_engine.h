#pragma once
// Silent printing of a webview's document, shaped like the print calls of
// the Windows webview engine: a controller yields the core webview, the
// environment creates print settings, two settings interfaces take the
// values, and the core webview's printing interface prints with a completion
// callback carrying an error code and a status. Every call can fail with an
// HRESULT-style code and a description, so the print job keeps its own order
// of steps and its own error texts over any backend (WebKitGTK here, a fake
// in tests).
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>

namespace fw {

// HRESULT-style codes the backends report.
inline constexpr std::int32_t kPrintOk = 0;
inline constexpr std::int32_t kPrintNotImplemented = std::int32_t(0x80004001);
inline constexpr std::int32_t kPrintNoInterface = std::int32_t(0x80004002);
inline constexpr std::int32_t kPrintPointer = std::int32_t(0x80004003);
inline constexpr std::int32_t kPrintFail = std::int32_t(0x80004005);
inline constexpr std::int32_t kPrintInvalidArg = std::int32_t(0x80070057);

// A failed engine call: its code and the description recorded for it (empty
// when there is none).
struct PrintCallError {
  std::int32_t code = kPrintFail;
  std::string description;
};

// "<description> (0x80070057)", or "0x80070057" alone without a description.
std::string print_call_error_text(const PrintCallError& error);
// "0x" and eight upper-case hexadecimal digits.
std::string hresult_hex(std::int32_t code);
// The system's description of the codes above; empty for others.
std::string describe_print_code(std::int32_t code);

using PrintCall = std::expected<void, PrintCallError>;
template <class T>
using PrintQuery = std::expected<T, PrintCallError>;

enum class PrintOrientation : std::int32_t { portrait = 0, landscape = 1 };
enum class PrintColorMode : std::int32_t { default_mode = 0, color = 1, grayscale = 2 };
enum class PrintMediaSize : std::int32_t { default_size = 0, custom = 1 };
// The status values a completion reports.
enum class PrintStatus : std::int32_t { succeeded = 0, printer_unavailable = 1, other_error = 2 };

// Printer, colour and media size: the second settings interface.
class PrintSettings2 {
 public:
  virtual ~PrintSettings2() = default;
  virtual PrintCall put_printer_name(const std::string& name) = 0;
  virtual PrintCall put_color_mode(PrintColorMode mode) = 0;
  virtual PrintCall put_media_size(PrintMediaSize size) = 0;
};

// Page and layout settings; lengths in inches.
class PrintSettings {
 public:
  virtual ~PrintSettings() = default;
  virtual PrintCall put_should_print_backgrounds(bool value) = 0;
  virtual PrintCall put_should_print_header_and_footer(bool value) = 0;
  virtual PrintCall put_orientation(PrintOrientation orientation) = 0;
  virtual PrintCall put_page_width(double inches) = 0;
  virtual PrintCall put_page_height(double inches) = 0;
  virtual PrintCall put_margin_top(double inches) = 0;
  virtual PrintCall put_margin_bottom(double inches) = 0;
  virtual PrintCall put_margin_left(double inches) = 0;
  virtual PrintCall put_margin_right(double inches) = 0;
  // The same settings object seen through its second interface, owned by it.
  virtual PrintQuery<PrintSettings2*> query_settings2() = 0;
};

// Creates fresh print settings.
class PrintEnvironment6 {
 public:
  virtual ~PrintEnvironment6() = default;
  virtual PrintQuery<std::shared_ptr<PrintSettings>> create_print_settings() = 0;
};

// The engine's environment of a webview.
class PrintEnvironment {
 public:
  virtual ~PrintEnvironment() = default;
  virtual PrintQuery<PrintEnvironment6*> query_environment6() = 0;
};

// Called by the engine when a print ends: error_code is kPrintOk or a
// failing (negative) code, status a PrintStatus value, error_info the
// engine's description of a failure (may be empty).
using PrintCompletedCallback = std::function<void(std::int32_t error_code, std::int32_t status,
                                                  const std::string& error_info)>;

// Prints the document loaded in the webview without a dialog.
class PrintingWebView {
 public:
  virtual ~PrintingWebView() = default;
  // Starts the print; the callback runs later on the event-loop thread, or
  // before this returns when the engine knows the outcome at once.
  virtual PrintCall print(PrintSettings& settings, PrintCompletedCallback on_completed) = 0;
};

// The webview proper.
class CoreWebView {
 public:
  virtual ~CoreWebView() = default;
  virtual PrintQuery<PrintingWebView*> query_printing() = 0;
};

// What hosts a webview in its window.
class PrintController {
 public:
  virtual ~PrintController() = default;
  // None when the webview is gone.
  virtual std::shared_ptr<CoreWebView> core_webview() = 0;
};

// Work to do with a window's native webview: its controller and environment.
using PrintViewTask = std::function<void(PrintController&, PrintEnvironment&)>;

}  // namespace fw
