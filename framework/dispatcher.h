#pragma once
// Work for the main (event-loop) thread. GTK and WebKit are touched only
// there; workers post closures and, where they need an answer, wait for it.
#include <functional>
#include <future>
#include <memory>
#include <type_traits>

namespace fw {

class Dispatcher {
 public:
  virtual ~Dispatcher() = default;
  virtual void post(std::function<void()> fn) = 0;
  virtual bool is_main_thread() const = 0;

  // Runs fn on the main thread and waits for its result. On the main thread
  // itself it runs at once, so it can never wait for itself.
  template <class F>
  auto run_sync(F fn) -> std::invoke_result_t<F> {
    using R = std::invoke_result_t<F>;
    if (is_main_thread()) return fn();
    auto promise = std::make_shared<std::promise<R>>();
    auto future = promise->get_future();
    post([promise, fn = std::move(fn)]() mutable {
      try {
        if constexpr (std::is_void_v<R>) {
          fn();
          promise->set_value();
        } else {
          promise->set_value(fn());
        }
      } catch (...) {
        promise->set_exception(std::current_exception());
      }
    });
    return future.get();
  }
};

// The GLib default main context of the process.
std::shared_ptr<Dispatcher> make_glib_dispatcher();

// Runs everything at once on the calling thread: for tests without a loop.
std::shared_ptr<Dispatcher> make_inline_dispatcher();

}  // namespace fw
