/*
 * Implements fw::Window with fixed answers: every state query reports a visible, focused window
 * that is not fullscreen, maximized or minimized, and every action succeeds without effect. Only
 * eval keeps anything, appending to a mutex-guarded list that tests read through evaluated and
 * reset with clear.
 */
#pragma once
// A window without a display for command tests: it answers the state
// questions with fixed values and records every script it is asked to run.
#include <mutex>
#include <string>
#include <vector>

#include "framework/window.h"

namespace test_support {

class RecordingWindow : public fw::Window {
 public:
  explicit RecordingWindow(std::string label) : label_(std::move(label)) {}

  // Returns a copy, so the caller can go through it while eval keeps appending from another
  // thread.
  std::vector<std::string> evaluated() const {
    std::lock_guard lock(mutex_);
    return scripts_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    scripts_.clear();
  }

  std::string label() const override { return label_; }
  std::vector<std::string> webview_labels() const override { return {label_}; }
  fw::Result<bool> is_fullscreen() const override { return false; }
  fw::Result<bool> is_maximized() const override { return false; }
  fw::Result<bool> is_minimized() const override { return false; }
  fw::Result<bool> is_visible() const override { return true; }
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
  // The only override with an effect; the lock lets it run on a thread other than the one reading
  // evaluated.
  fw::Status eval(const std::string& script) override {
    std::lock_guard lock(mutex_);
    scripts_.push_back(script);
    return {};
  }
  std::string url() const override { return "https://pos.test/"; }
  // Handlers are dropped, so no window event ever reaches a subscriber.
  void on_event(EventHandler) override {}

 private:
  std::string label_;
  // Mutable so that the const evaluated can lock it.
  mutable std::mutex mutex_;
  std::vector<std::string> scripts_;
};

}  // namespace test_support
