/*
 * Lets a test block on the main thread until a webview event happens, by spinning the default GLib
 * main context until a flag turns true or a deadline passes. Each entry point keeps its flag on
 * its own stack frame and gives its address to a callback, either a load-changed signal handler or
 * the completion callback of an async JavaScript call. The condition is checked before every
 * main-loop iteration.
 */
#include "tests/support/webview_eval.h"

namespace test_support {
namespace {

template <class Done>
void iterate_until(const Done& done, std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The condition is tested before the clock, so a condition that is already true returns without
  // running the main loop at all.
  while (!done() && std::chrono::steady_clock::now() < deadline)
    g_main_context_iteration(nullptr, TRUE);
}

}  // namespace

void wait_for_load(WebKitWebView* view, std::chrono::seconds timeout) {
  bool finished = false;
  auto id = g_signal_connect(view, "load-changed",
                             G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer d) {
                               // Only the final load event sets the flag; the started, redirected
                               // and committed events pass through unchanged.
                               if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(d) = true;
                             }),
                             &finished);
  iterate_until([&] { return finished; }, timeout);
  // Disconnecting means later loads of the same view no longer write to this frame's flag.
  g_signal_handler_disconnect(view, id);
}

std::string run_async_script(WebKitWebView* view, const std::string& body,
                             std::chrono::seconds timeout) {
  struct Outcome {
    bool done = false;
    std::string text;
  } outcome;
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), gssize(body.size()), nullptr, nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        auto* out = static_cast<Outcome*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, &error);
        if (value) {
          char* text = jsc_value_to_string(value);
          out->text = text ? text : "";
          g_free(text);
          g_object_unref(value);
        } else {
          // A failure is reported as text with the error prefix, so callers compare one string
          // whatever happened.
          out->text = std::string("error: ") + (error ? error->message : "unknown");
          if (error) g_error_free(error);
        }
        out->done = true;
      },
      &outcome);
  iterate_until([&] { return outcome.done; }, timeout);
  // A time-out is reported in the same form as a script failure.
  return outcome.done ? outcome.text : "error: time-out";
}

}  // namespace test_support
