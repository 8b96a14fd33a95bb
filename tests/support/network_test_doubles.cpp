/*
 * Test doubles for window code. A dispatcher's single worker thread drains a queue in posting
 * order. A window gives the visibility and minimized answers the test sets, and logs every state
 * question and evaluated script under one mutex.
 */
#include "tests/support/network_test_doubles.h"

#include <future>

namespace test_support {

LoopThreadDispatcher::LoopThreadDispatcher() {
  thread_ = std::thread([this] {
    for (;;) {
      std::function<void()> fn;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // The thread ends only when stopping and the queue is drained, so work posted before
        // destruction still runs.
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

// Waits for a marker posted last; FIFO order means all earlier work has run by then.
void LoopThreadDispatcher::flush() {
  std::promise<void> done;
  post([&] { done.set_value(); });
  done.get_future().wait();
}

// label_ is declared before webview_labels_, so it is already set when an empty list defaults to
// just the label.
ScriptedWindow::ScriptedWindow(std::string label, std::vector<std::string> webview_labels)
    : label_(std::move(label)),
      webview_labels_(webview_labels.empty() ? std::vector<std::string>{label_}
                                             : std::move(webview_labels)) {}

void ScriptedWindow::set_visible(fw::Result<bool> answer) {
  std::lock_guard lock(mutex_);
  visible_ = std::move(answer);
}

void ScriptedWindow::set_minimized(fw::Result<bool> answer) {
  std::lock_guard lock(mutex_);
  minimized_ = std::move(answer);
}

std::vector<std::string> ScriptedWindow::evaluated() const {
  std::lock_guard lock(mutex_);
  return evaluated_;
}

std::vector<std::thread::id> ScriptedWindow::question_threads() const {
  std::lock_guard lock(mutex_);
  return question_threads_;
}

fw::Result<bool> ScriptedWindow::is_minimized() const {
  std::lock_guard lock(mutex_);
  // Logs the asking thread so tests can see which thread put each question; the log is mutable
  // because the question is const.
  question_threads_.push_back(std::this_thread::get_id());
  return minimized_;
}

fw::Result<bool> ScriptedWindow::is_visible() const {
  std::lock_guard lock(mutex_);
  question_threads_.push_back(std::this_thread::get_id());
  return visible_;
}

fw::Status ScriptedWindow::eval(const std::string& script) {
  std::lock_guard lock(mutex_);
  evaluated_.push_back(script);
  return {};
}

}  // namespace test_support
