#include "framework/runtime.h"

#include "framework/blocking.h"

#include <asio/detached.hpp>
#include <asio/post.hpp>
#include <cstdio>
#include <thread>

namespace fw {

Runtime::Runtime(unsigned threads) : pool_(threads == 0 ? 1 : threads) {}

Runtime::~Runtime() {
  pool_.stop();
  // A blocking call started from the pool posts its completion here; the
  // pool must outlive that post.
  detail::wait_for_blocking_calls(pool_);
  pool_.join();
}

Runtime& Runtime::shared() {
  // Never destroyed: tasks may still run while the process exits.
  static Runtime* runtime = new Runtime(std::thread::hardware_concurrency());
  return *runtime;
}

void report_task_failure(std::exception_ptr error) {
  if (!error) return;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "task panicked: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "task panicked\n");
  }
}

void Runtime::spawn(std::function<void()> fn) {
  asio::post(pool_, [fn = std::move(fn)] {
    try {
      fn();
    } catch (...) {
      report_task_failure(std::current_exception());
    }
  });
}

void Runtime::spawn(asio::awaitable<void> task) {
  asio::co_spawn(pool_, std::move(task), [](std::exception_ptr error) {
    report_task_failure(error);
  });
}

asio::awaitable<void> Runtime::sleep(std::chrono::steady_clock::duration duration) {
  asio::steady_timer timer(co_await asio::this_coro::executor, duration);
  co_await timer.async_wait(asio::use_awaitable);
}

void Runtime::join() { pool_.join(); }

}  // namespace fw
