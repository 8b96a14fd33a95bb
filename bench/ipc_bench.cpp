// Round trip of a page call (page -> relay -> key and access checks -> the
// command table -> reply -> page) against the engine's own floor: a bare
// script-message handler with reply that answers at once, in the same kind of
// page. One run, on a private display.
#include <stdlib.h>

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "framework/builder.h"
#include "src/lib/invoke_handler.h"
#include "src/lib/shell_context.h"
#include "tests/support/fixture_pos_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_display.h"
#include "tests/support/webview_eval.h"

namespace {

constexpr int kCalls = 2000;
constexpr int kRounds = 20;

// The three ways of calling, as expressions returning a promise.
constexpr const char* kModes = R"JS({
  floor: () => window.webkit.messageHandlers.floor.postMessage(0),
  own: () => window.__SHELL__.core.invoke('is_maximized_window'),
  framework: () => window.__SHELL__.core.invoke('plugin:window|is_maximized'),
})JS";

// Times kCalls sequential calls of each way, interleaved in kRounds rounds
// so that drift of the machine (other load, the engine warming up) falls on
// all alike. Returns {way: {"median", "p99", "mean"}} in ms. The page clock
// ticks in 20 us steps here, so the mean of the middle 90 % is given too:
// it tells apart changes smaller than a tick.
std::string timing_script() {
  return std::string("const modes = ") + kModes + ";\n" +
         "const perRound = " + std::to_string(kCalls / kRounds) +
         ", rounds = " + std::to_string(kRounds) + R"JS(;
const times = {};
for (const m in modes) times[m] = [];
for (let r = 0; r < rounds; ++r)
  for (const m in modes)
    for (let i = 0; i < perRound; ++i) {
      const start = performance.now();
      await modes[m]();
      times[m].push(performance.now() - start);
    }
const out = {};
for (const m in modes) {
  const t = times[m].sort((a, b) => a - b);
  const middle = t.slice(t.length / 20, t.length - t.length / 20);
  out[m] = { median: t[t.length >> 1], p99: t[Math.floor(t.length * 0.99)],
             mean: middle.reduce((a, b) => a + b, 0) / middle.length };
}
return JSON.stringify(out);)JS";
}

gboolean answer_at_once(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                        gpointer) {
  JSCValue* answer = jsc_value_new_boolean(jsc_value_get_context(value), FALSE);
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

void print(const char* what, const nlohmann::json& figures) {
  std::printf("%-40s median %.3f ms   p99 %.3f ms   (middle-90%% mean %.3f ms)\n", what,
              figures["median"].get<double>(), figures["p99"].get<double>(),
              figures["mean"].get<double>());
}

}  // namespace

int main() {
  auto display = std::make_unique<test_support::VirtualDisplay>();
  auto dirs = std::make_unique<test_support::TempDir>();
  display->use_in_this_process();
  setenv("XDG_DATA_HOME", (dirs->path() / "data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (dirs->path() / "cache").c_str(), 1);
  auto reports = std::make_shared<test_support::ReportBook>();
  test_support::FixturePosServer server(reports);

  fw::Builder builder;
  builder.invoke_handler(velmorika::invoke_handler);
  auto app = builder.build(velmorika::shell_app_context(velmorika::embedded_assets()));
  if (!app) {
    std::fprintf(stderr, "cannot build the app: %s\n", app.error().c_str());
    return 1;
  }
  auto config = (*app)->config().windows.at(0);
  auto window = fw::create_webview_window(*app, config, fw::WebviewHooks::installed);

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

  std::printf("%d sequential calls each, interleaved in %d rounds, one page, %s\n", kCalls, kRounds,
              page.c_str());
  const std::string text = test_support::run_async_script(window->web_view(), timing_script(),
                                                          std::chrono::seconds(180));
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    std::printf("no figures: %s\n", text.c_str());
    return 1;
  }
  print("engine floor (bare handler with reply)", json["floor"]);
  print("page call is_maximized_window", json["own"]);
  print("page call plugin:window|is_maximized", json["framework"]);
  const auto ratio = [&](const char* way, const char* figure) {
    return json[way][figure].get<double>() / json["floor"][figure].get<double>();
  };
  std::printf("is_maximized_window / floor: median %.2f (goal <= 1.25), p99 %.2f (goal <= 2), "
              "middle-90%% mean %.2f\n",
              ratio("own", "median"), ratio("own", "p99"), ratio("own", "mean"));
  std::fflush(stdout);
  // The engine is not torn down: end here, after the display's processes.
  dirs.reset();
  display.reset();
  _exit(0);
}
