#pragma once
// The asynchronous runtime: a pool of worker threads (one per core) for
// asynchronous commands and background tasks, with timers that never block a
// worker while they wait.
#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/steady_timer.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>
#include <chrono>
#include <exception>
#include <functional>

namespace fw {

class Runtime {
 public:
  explicit Runtime(unsigned threads);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The shared runtime, created on first use with one thread per core.
  static Runtime& shared();

  // Runs fn on a worker, detached. A panic or exception ends that task only.
  void spawn(std::function<void()> fn);

  // Runs a coroutine on the pool, detached, with the same rule.
  void spawn(asio::awaitable<void> task);

  asio::thread_pool::executor_type executor() { return pool_.get_executor(); }

  // Waits from inside a coroutine of the pool; the worker is free meanwhile.
  static asio::awaitable<void> sleep(std::chrono::steady_clock::duration duration);

  void join();

 private:
  asio::thread_pool pool_;
};

// Reports an exception that escaped a task, the way a panicking task would.
void report_task_failure(std::exception_ptr error);

}  // namespace fw
