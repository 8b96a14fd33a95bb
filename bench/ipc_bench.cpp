// Round trip of a page call (page -> relay -> key and access checks -> the
// command table -> reply -> page) against the engine's own floor: a bare
// script-message handler with reply that answers at once, in the same kind of
// page. One run, on a private display.
#include <stdlib.h>

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "config/app_context.h"
#include "framework/builder.h"
#include "src/lib/invoke_handler.h"
#include "tests/support/fixture_pos_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_display.h"
#include "tests/support/webview_eval.h"

namespace {

constexpr int kCalls = 2000;

// Times `call` (an expression returning a promise) kCalls times in sequence;
// returns {"median": ms, "p99": ms, "mean": ms}. The page clock ticks in
// 20 us steps here, so the mean of the middle 90 % is printed too: it tells
// apart changes smaller than a tick.
std::string timing_script(const std::string& call) {
  return "const times = [];\n"
         "for (let i = 0; i < " +
         std::to_string(kCalls) +
         "; ++i) {\n"
         "  const start = performance.now();\n"
         "  await " +
         call +
         ";\n"
         "  times.push(performance.now() - start);\n"
         "}\n"
         "times.sort((a, b) => a - b);\n"
         "const middle = times.slice(times.length / 20, times.length - times.length / 20);\n"
         "return JSON.stringify({ median: times[times.length >> 1],\n"
         "  p99: times[Math.floor(times.length * 0.99)],\n"
         "  mean: middle.reduce((a, b) => a + b, 0) / middle.length });";
}

gboolean answer_at_once(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                        gpointer) {
  JSCValue* answer = jsc_value_new_boolean(jsc_value_get_context(value), FALSE);
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

void print(const char* what, const std::string& json_text) {
  auto json = nlohmann::json::parse(json_text, nullptr, false);
  if (json.is_discarded()) {
    std::printf("%-44s %s\n", what, json_text.c_str());
    return;
  }
  std::printf("%-44s median %.3f ms   p99 %.3f ms   (middle-90%% mean %.3f ms)\n", what,
              json["median"].get<double>(), json["p99"].get<double>(), json["mean"].get<double>());
}

}  // namespace

int main() {
  auto display = std::make_unique<test_support::VirtualDisplay>();
  auto dirs = std::make_unique<test_support::TempDir>();
  setenv("DISPLAY", display->display().c_str(), 1);
  setenv("XDG_DATA_HOME", (dirs->path() / "data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (dirs->path() / "cache").c_str(), 1);
  auto reports = std::make_shared<test_support::ReportBook>();
  test_support::FixturePosServer server(reports);

  fw::Builder builder;
  builder.invoke_handler(velmorika::invoke_handler);
  auto app = builder.build(velmorika::build_app_context(velmorika::embedded_assets()));
  if (!app) {
    std::fprintf(stderr, "cannot build the app: %s\n", app.error().c_str());
    return 1;
  }
  auto config = (*app)->config().windows.at(0);
  auto window = fw::create_webview_window(*app, config, true);

  // The floor: the engine's own promise-returning handler, nothing behind it.
  WebKitUserContentManager* manager = window->content_manager();
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "floor", nullptr);
  g_signal_connect(manager, "script-message-with-reply-received::floor", G_CALLBACK(answer_at_once),
                   nullptr);

  // http://localhost on any port is admitted by the access policy.
  const std::string page =
      "http://localhost:" + server.origin().substr(server.origin().rfind(':') + 1) + "/bench.html";
  (void)window->navigate(page);
  test_support::wait_for_load(window->web_view());

  std::printf("%d sequential calls each, one page, %s\n", kCalls, page.c_str());
  print("engine floor (bare handler with reply)",
        test_support::run_async_script(
            window->web_view(), timing_script("window.webkit.messageHandlers.floor.postMessage(0)"),
            std::chrono::seconds(120)));
  print(
      "page call is_maximized_window",
      test_support::run_async_script(
          window->web_view(), timing_script("window.__SHELL__.core.invoke('is_maximized_window')"),
          std::chrono::seconds(120)));
  print("page call plugin:window|is_maximized",
        test_support::run_async_script(
            window->web_view(),
            timing_script("window.__SHELL__.core.invoke('plugin:window|is_maximized')"),
            std::chrono::seconds(120)));
  std::fflush(stdout);
  // The engine is not torn down: end here, after the display's processes.
  dirs.reset();
  display.reset();
  _exit(0);
}
