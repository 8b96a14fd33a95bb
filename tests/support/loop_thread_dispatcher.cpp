/*
 * Runs posted functions one at a time, in posting order, on a single worker thread fed by a
 * mutex-guarded queue.
 */
#include "tests/support/loop_thread_dispatcher.h"

#include <future>

namespace test_support {

LoopThreadDispatcher::LoopThreadDispatcher() {
  thread_ = std::thread([this] {
    for (;;) {
      std::function<void()> fn;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // Returns only when stopping and the queue is empty, so work posted before destruction
        // still runs.
        if (queue_.empty()) return;
        fn = std::move(queue_.front());
        queue_.pop_front();
      }
      fn();
    }
  });
}

LoopThreadDispatcher::~LoopThreadDispatcher() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void LoopThreadDispatcher::post(std::function<void()> fn) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(fn));
  }
  wake_.notify_one();
}

bool LoopThreadDispatcher::is_main_thread() const {
  return std::this_thread::get_id() == thread_.get_id();
}

// Relies on FIFO order; called from the loop thread itself it would wait forever.
void LoopThreadDispatcher::flush() {
  std::promise<void> done;
  post([&] { done.set_value(); });
  done.get_future().wait();
}

}  // namespace test_support
