#include "framework/gtk/first_paint.h"

#include <gtk/gtk.h>

#include <utility>

#include "framework/gobject_ptr.h"
#include "framework/panic.h"

namespace fw {
namespace {

// Two animation frames: the first runs before the engine renders the loaded
// document, the second only once that rendering has been handed on.
constexpr const char* kTwoFrames =
    "return new Promise(done => requestAnimationFrame(() => requestAnimationFrame(() => "
    "done(true))));";

// One wait; it frees itself once `then` has run and the last engine callback
// holding it has come back.
struct PaintWait {
  GObjectPtr<WebKitWebView> view;
  std::function<void()> then;
  guint timer = 0;
  gulong load_changed = 0, load_failed = 0, after_paint = 0;
  GdkFrameClock* clock = nullptr;
  int holds = 1;  // the wait itself, plus one per script in flight
  bool done = false;
  bool until_painted = true;

  void release() {
    if (--holds == 0) delete this;
  }

  void finish() {
    if (done) return;
    done = true;
    if (timer) g_source_remove(timer);
    timer = 0;
    if (load_changed) g_signal_handler_disconnect(view.get(), load_changed);
    if (load_failed) g_signal_handler_disconnect(view.get(), load_failed);
    if (after_paint) g_signal_handler_disconnect(clock, after_paint);
    load_changed = load_failed = after_paint = 0;
    auto next = std::move(then);
    fatal_on_panic([&] { next(); });
    release();
  }

  // The engine has handed the frame on; GTK paints it with its next frame.
  void wait_for_gtk_paint() {
    if (done) return;
    clock = gtk_widget_get_frame_clock(GTK_WIDGET(view.get()));
    if (!clock) {  // not on screen: there is nothing to wait for
      finish();
      return;
    }
    after_paint = g_signal_connect_swapped(
        clock, "after-paint", G_CALLBACK(+[](PaintWait* self) { self->finish(); }), this);
    gtk_widget_queue_draw(GTK_WIDGET(view.get()));
  }

  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, PaintWait* self) {
    if (event != WEBKIT_LOAD_FINISHED || self->done) return;
    if (!self->until_painted) return self->finish();
    ++self->holds;
    webkit_web_view_call_async_javascript_function(
        view, kTwoFrames, -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* self = static_cast<PaintWait*>(data);
          GErrorHolder error;
          if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
                  WEBKIT_WEB_VIEW(source), result, &error.out))
            g_object_unref(value);
          // A script that cannot run (a page that forbids it) still leaves a
          // document on its way to the screen.
          self->wait_for_gtk_paint();
          self->release();
        },
        self);
  }

  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, const char*, GError*,
                                 PaintWait* self) {
    self->finish();
    return FALSE;
  }
};

void wait_for(WebKitWebView* view, std::chrono::milliseconds bound, std::function<void()> then,
              bool until_painted) {
  auto* wait = new PaintWait{GObjectPtr<WebKitWebView>::ref(view), std::move(then)};
  wait->until_painted = until_painted;
  wait->load_changed =
      g_signal_connect(view, "load-changed", G_CALLBACK(PaintWait::on_load_changed), wait);
  wait->load_failed =
      g_signal_connect(view, "load-failed", G_CALLBACK(PaintWait::on_load_failed), wait);
  wait->timer = g_timeout_add(
      static_cast<guint>(bound.count()),
      [](gpointer data) -> gboolean {
        auto* self = static_cast<PaintWait*>(data);
        self->timer = 0;
        self->finish();
        return G_SOURCE_REMOVE;
      },
      wait);
}

}  // namespace

void when_painted(WebKitWebView* view, std::chrono::milliseconds bound,
                  std::function<void()> then) {
  wait_for(view, bound, std::move(then), true);
}

void when_loaded(WebKitWebView* view, std::chrono::milliseconds bound, std::function<void()> then) {
  wait_for(view, bound, std::move(then), false);
}

}  // namespace fw
