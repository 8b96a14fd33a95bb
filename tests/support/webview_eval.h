#pragma once
// Drives a real webview from a test on the main thread: wait for a load,
// evaluate a script (awaiting a promise it returns) and get the value as text.
#include <webkit2/webkit2.h>

#include <chrono>
#include <string>

namespace test_support {

// Runs the main loop until the page has finished loading (or the time-out).
void wait_for_load(WebKitWebView* view, std::chrono::seconds timeout = std::chrono::seconds(20));

// The body of an async function, run in the page's world; its result (or
// "error: ...") as text.
std::string run_async_script(WebKitWebView* view, const std::string& body,
                             std::chrono::seconds timeout = std::chrono::seconds(60));

}  // namespace test_support
