#include "framework/dispatcher.h"

#include <glib.h>

#include <thread>

#include "framework/gobject_ptr.h"
#include "framework/panic.h"

namespace fw {
namespace {

class GlibDispatcher final : public Dispatcher {
 public:
  GlibDispatcher() : main_thread_(std::this_thread::get_id()) {}

  void post(std::function<void()> fn) override {
    auto* boxed = new std::function<void()>(std::move(fn));
    if (is_main_thread()) {
      g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, &run, boxed, &drop);
      return;
    }
    // From a worker always through a source: g_main_context_invoke would
    // run the work right on the worker whenever the main thread is not
    // inside the loop at that moment (start-up, a hand-run loop between
    // iterations), and GTK must only ever be touched on the main thread.
    GPtr<GSource, g_source_unref> source(g_idle_source_new());
    g_source_set_priority(source.get(), G_PRIORITY_DEFAULT);
    g_source_set_callback(source.get(), &run, boxed, &drop);
    g_source_attach(source.get(), nullptr);
  }

  bool is_main_thread() const override { return std::this_thread::get_id() == main_thread_; }

 private:
  static gboolean run(gpointer data) {
    fatal_on_panic([&] { (*static_cast<std::function<void()>*>(data))(); });
    return G_SOURCE_REMOVE;
  }
  static void drop(gpointer data) { delete static_cast<std::function<void()>*>(data); }

  std::thread::id main_thread_;
};

class InlineDispatcher final : public Dispatcher {
 public:
  void post(std::function<void()> fn) override { fn(); }
  bool is_main_thread() const override { return true; }
};

}  // namespace

std::shared_ptr<Dispatcher> make_glib_dispatcher() { return std::make_shared<GlibDispatcher>(); }
std::shared_ptr<Dispatcher> make_inline_dispatcher() {
  return std::make_shared<InlineDispatcher>();
}

}  // namespace fw
