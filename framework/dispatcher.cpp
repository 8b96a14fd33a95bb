#include "framework/dispatcher.h"

#include <glib.h>

#include <thread>

#include "framework/panic.h"

namespace fw {
namespace {

class GlibDispatcher final : public Dispatcher {
 public:
  GlibDispatcher() : main_thread_(std::this_thread::get_id()) {}

  void post(std::function<void()> fn) override {
    auto* boxed = new std::function<void()>(std::move(fn));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          fatal_on_panic([&] { (*static_cast<std::function<void()>*>(data))(); });
          return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }

  bool is_main_thread() const override { return std::this_thread::get_id() == main_thread_; }

 private:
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
