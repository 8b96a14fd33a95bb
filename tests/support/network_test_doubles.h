#pragma once
// Stand-ins for the event loop and the main window, for code that talks to
// windows from worker threads: a dispatcher that runs posted work on a thread
// of its own, and a window that answers state questions as told and keeps
// the scripts it is asked to evaluate.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/dispatcher.h"
#include "framework/window.h"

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

class ScriptedWindow final : public fw::Window {
 public:
  explicit ScriptedWindow(std::string label = "main", std::vector<std::string> webview_labels = {});

  void set_visible(fw::Result<bool> answer);
  void set_minimized(fw::Result<bool> answer);
  std::vector<std::string> evaluated() const;
  // Threads that asked the state questions, in order.
  std::vector<std::thread::id> question_threads() const;

  std::string label() const override { return label_; }
  std::vector<std::string> webview_labels() const override { return webview_labels_; }
  fw::Result<bool> is_fullscreen() const override { return false; }
  fw::Result<bool> is_maximized() const override { return false; }
  fw::Result<bool> is_minimized() const override;
  fw::Result<bool> is_visible() const override;
  fw::Result<bool> is_focused() const override { return true; }
  fw::Status minimize() override { return {}; }
  fw::Status unminimize() override { return {}; }
  fw::Status maximize() override { return {}; }
  fw::Status unmaximize() override { return {}; }
  fw::Status set_fullscreen(bool) override { return {}; }
  fw::Status show() override { return {}; }
  fw::Status hide() override { return {}; }
  fw::Status set_focus() override { return {}; }
  fw::Status close() override { return {}; }
  fw::Status start_dragging() override { return {}; }
  fw::Status navigate(const std::string&) override { return {}; }
  fw::Status eval(const std::string& script) override;
  std::string url() const override { return "https://pos.test/"; }
  void on_event(EventHandler) override {}

 private:
  std::string label_;
  std::vector<std::string> webview_labels_;
  mutable std::mutex mutex_;
  fw::Result<bool> visible_ = true;
  fw::Result<bool> minimized_ = false;
  std::vector<std::string> evaluated_;
  mutable std::vector<std::thread::id> question_threads_;
};

}  // namespace test_support
