#include "framework/blocking.h"

#include <asio/async_result.hpp>
#include <asio/execution_context.hpp>
#include <asio/post.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "framework/runtime.h"

namespace fw {
namespace {

using namespace std::chrono_literals;

constexpr auto kIdleKeepAlive = 10s;

class BlockingThreads {
 public:
  static BlockingThreads& shared() {
    // Never destroyed: jobs may still run while the process exits.
    static BlockingThreads* threads = new BlockingThreads;
    return *threads;
  }

  void run(std::function<void()> job) {
    std::unique_lock lock(mutex_);
    jobs_.push_back(std::move(job));
    // Each idle thread takes one queued job; start another when they are
    // all spoken for.
    if (jobs_.size() <= idle_) {
      wake_.notify_one();
      return;
    }
    if (threads_ >= kMaxBlockingThreads) return;  // taken by the next thread that frees up
    ++threads_;
    try {
      std::thread([this] { serve(); }).detach();
    } catch (const std::system_error&) {
      --threads_;
      if (threads_ > 0) return;
      // No thread at all can be had: do the job here rather than never.
      std::function<void()> own = std::move(jobs_.back());
      jobs_.pop_back();
      lock.unlock();
      run_guarded(own);
    }
  }

 private:
  static void run_guarded(const std::function<void()>& job) {
    try {
      job();
    } catch (...) {
      report_task_failure(std::current_exception());
    }
  }

  void serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (!jobs_.empty()) {
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        run_guarded(job);
        job = nullptr;  // what the job holds goes before the lock is taken
        lock.lock();
        continue;
      }
      ++idle_;
      const bool woken = wake_.wait_for(lock, kIdleKeepAlive, [this] { return !jobs_.empty(); });
      --idle_;
      if (!woken) break;
    }
    --threads_;
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::size_t threads_ = 0;
  std::size_t idle_ = 0;
};

// Per pool: the blocking calls whose completion is still to be posted to it.
class PendingCalls : public asio::execution_context::service {
 public:
  static inline asio::execution_context::id id;
  explicit PendingCalls(asio::execution_context& context) : service(context) {}

  void add() {
    std::lock_guard lock(mutex_);
    ++count_;
  }
  void done() {
    std::lock_guard lock(mutex_);
    if (--count_ == 0) none_left_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    none_left_.wait(lock, [this] { return count_ == 0; });
  }

 private:
  void shutdown() override {}

  std::mutex mutex_;
  std::condition_variable none_left_;
  std::size_t count_ = 0;
};

}  // namespace

void spawn_blocking(std::function<void()> fn) { BlockingThreads::shared().run(std::move(fn)); }

namespace detail {

asio::awaitable<void> run_blocking(std::function<void()> fn) {
  auto executor = co_await asio::this_coro::executor;
  PendingCalls& pending =
      asio::use_service<PendingCalls>(asio::query(executor, asio::execution::context));
  std::exception_ptr failure;
  co_await asio::async_initiate<decltype(asio::use_awaitable), void()>(
      [&](auto handler) {
        auto resume = std::make_shared<decltype(handler)>(std::move(handler));
        pending.add();
        BlockingThreads::shared().run([&fn, &failure, &pending, resume, executor]() mutable {
          try {
            fn();
          } catch (...) {
            failure = std::current_exception();
          }
          // Nothing of the pool stays with this thread once it is told: a
          // coroutine dropped unresumed posts its own destruction to the
          // pool, which must then still exist.
          asio::post(std::move(executor), [resume = std::move(resume)] { std::move (*resume)(); });
          pending.done();
        });
      },
      asio::use_awaitable);
  if (failure) std::rethrow_exception(failure);
}

void wait_for_blocking_calls(asio::execution_context& pool) {
  asio::use_service<PendingCalls>(pool).wait();
}

}  // namespace detail
}  // namespace fw
