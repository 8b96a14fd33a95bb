#pragma once
// A stand-in for the event loop, for code that talks to windows from worker
// threads: posted work runs in order on a thread of its own.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "framework/dispatcher.h"

namespace test_support {

class LoopThreadDispatcher final : public fw::Dispatcher {
 public:
  LoopThreadDispatcher();
  ~LoopThreadDispatcher() override;

  void post(std::function<void()> fn) override;
  bool is_main_thread() const override;
  std::thread::id loop_thread_id() const { return thread_.get_id(); }
  // Returns once everything posted before the call has run.
  void flush();

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace test_support
