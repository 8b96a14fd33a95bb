#pragma once
// The print engine over WebKitGTK: WebKitPrintOperation with GtkPrintSettings
// and GtkPageSetup (printer by name, custom paper in inches, margins,
// orientation, colour; backgrounds on; no header or footer; no dialog). The
// operation's "failed" signal with "printer not found" is reported as status
// printer_unavailable, every other failure as other_error; "finished" alone
// as success. A print whose web process ends before it does fails at once
// (other_error, kWebProcessEndedText).
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string_view>

#include "framework/app.h"
#include "framework/print/print_engine.h"
#include "framework/window.h"

namespace fw {

inline constexpr std::string_view kWebProcessEndedText = "the print worker's web process ended";

std::shared_ptr<PrintController> make_webkit_print_controller(WebKitWebView* web_view);
std::shared_ptr<PrintEnvironment> make_webkit_print_environment();

// Runs the task with the native webview of a window of the app. On the
// event-loop thread it runs in place, before this returns; from another
// thread it is queued there. Fails when the window has no native webview.
Status run_on_print_webview(const AppHandle& app, const std::shared_ptr<Window>& window,
                            PrintViewTask task);

}  // namespace fw
