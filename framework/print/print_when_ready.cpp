#include "framework/print/print_when_ready.h"

#include <string>
#include <utility>

#include "framework/gobject_ptr.h"
#include "framework/panic.h"

namespace fw {
namespace {

// After the bound, how often the document is asked whether it is parsed.
constexpr guint kReadyPollMs = 100;

constexpr const char* kDocumentState = "return document.readyState + ' ' + document.URL;";

// One wait; frees itself once it has ended and no engine call holds it.
struct ReadyWait {
  GObjectPtr<WebKitWebView> view;
  std::function<void()> print, drop;
  guint timer = 0;
  gulong load_changed = 0, destroyed = 0;
  int holds = 1;  // the wait itself, plus the probe in flight
  bool ended = false;
  bool loaded = false;  // nothing left to wait for: the timer prints

  void release() {
    if (--holds == 0) delete this;
  }

  void end(bool printing) {
    if (ended) return;
    ended = true;
    if (timer) g_source_remove(timer);
    timer = 0;
    g_signal_handler_disconnect(view.get(), load_changed);
    g_signal_handler_disconnect(view.get(), destroyed);
    auto next = std::move(printing ? print : drop);
    fatal_on_panic([&] { next(); });
    release();
  }

  void ask_again_later(guint ms) {
    timer = g_timeout_add(
        ms,
        [](gpointer data) -> gboolean {
          auto* self = static_cast<ReadyWait*>(data);
          self->timer = 0;
          if (self->loaded)
            self->end(true);
          else
            self->probe();
          return G_SOURCE_REMOVE;
        },
        this);
  }

  // Whether the answer describes the document being loaded, parsed to its
  // end. Until that document has committed, the answer comes from the one
  // before it (the empty start page, fully "complete").
  bool ready(const std::string& answer) const {
    const auto blank = answer.find(' ');
    if (blank == std::string::npos) return false;
    const std::string state = answer.substr(0, blank);
    const char* loading_uri = webkit_web_view_get_uri(view.get());
    return state != "loading" && loading_uri &&
           answer.compare(blank + 1, std::string::npos, loading_uri) == 0;
  }

  void probe() {
    ++holds;
    webkit_web_view_call_async_javascript_function(
        view.get(), kDocumentState, -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* self = static_cast<ReadyWait*>(data);
          GErrorHolder error;
          std::string answer;
          if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
                  WEBKIT_WEB_VIEW(source), result, &error.out)) {
            char* text = jsc_value_to_string(value);
            answer = text ? text : "";
            g_free(text);
            g_object_unref(value);
          }
          if (!self->ended) {
            if (self->ready(answer))
              self->end(true);
            else
              self->ask_again_later(kReadyPollMs);
          }
          self->release();
        },
        this);
  }

  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, ReadyWait* self) {
    if (event == WEBKIT_LOAD_FINISHED) self->end(true);
  }

  static void on_destroyed(WebKitWebView*, ReadyWait* self) { self->end(false); }
};

}  // namespace

void when_ready_to_print(WebKitWebView* view, std::chrono::milliseconds bound,
                         std::function<void()> print, std::function<void()> drop) {
  auto* wait =
      new ReadyWait{GObjectPtr<WebKitWebView>::ref(view), std::move(print), std::move(drop)};
  wait->load_changed =
      g_signal_connect(view, "load-changed", G_CALLBACK(ReadyWait::on_load_changed), wait);
  wait->destroyed = g_signal_connect(view, "destroy", G_CALLBACK(ReadyWait::on_destroyed), wait);
  wait->loaded = !webkit_web_view_is_loading(view);
  wait->ask_again_later(wait->loaded ? 0 : static_cast<guint>(bound.count()));
}

}  // namespace fw
