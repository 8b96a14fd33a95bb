#pragma once
// The one window of the tests that need no window system: it answers the
// state questions from fields the test sets, records every request and
// script, and can be made to fail.
//
// The fields are for tests that use the window from one thread. When the
// code under test uses it from another thread (a monitor, a loop thread),
// set and read it through the locked methods below instead.
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/window.h"

namespace test_support {

class WindowDouble : public fw::Window {
 public:
  explicit WindowDouble(std::string label = "main") : label_(label), webviews_{label} {}

  // State the questions report; an error text makes every question fail.
  bool fullscreen = false;
  bool maximized = false;
  bool minimized = false;
  bool visible = true;
  bool focused = false;
  std::optional<std::string> query_error;
  // Every request fails with this text while set.
  std::optional<std::string> request_error;
  // Script evaluation fails while set.
  bool eval_fails = false;
  // Requests apply to the state above, as a window manager would.
  bool apply_requests = true;

  std::vector<std::string> requests;  // "minimize", "set_fullscreen(true)", "close", ...
  std::vector<std::string> scripts;   // evaluated scripts (push lines)

  // Locked counterparts of the fields, for windows shared with a thread.
  void set_visible(bool value);
  void set_minimized(bool value);
  void set_query_error(std::optional<std::string> text);
  std::vector<std::string> evaluated() const;
  void clear_evaluated();
  bool closed() const;
  // Threads that asked the state questions, in order.
  std::vector<std::thread::id> question_threads() const;

  void set_webview_labels(std::vector<std::string> labels);
  void fire(const fw::WindowEvent& event);
  size_t handler_count() const;

  std::string label() const override { return label_; }
  std::vector<std::string> webview_labels() const override;

  fw::Result<bool> is_fullscreen() const override { return answer(fullscreen); }
  fw::Result<bool> is_maximized() const override { return answer(maximized); }
  fw::Result<bool> is_minimized() const override { return answer(minimized); }
  fw::Result<bool> is_visible() const override { return answer(visible); }
  fw::Result<bool> is_focused() const override { return answer(focused); }

  fw::Status minimize() override { return request("minimize", &minimized, true); }
  fw::Status unminimize() override { return request("unminimize", &minimized, false); }
  fw::Status maximize() override { return request("maximize", &maximized, true); }
  fw::Status unmaximize() override { return request("unmaximize", &maximized, false); }
  fw::Status set_fullscreen(bool on) override {
    return request(on ? "set_fullscreen(true)" : "set_fullscreen(false)", &fullscreen, on);
  }
  fw::Status show() override { return request("show", &visible, true); }
  fw::Status hide() override { return request("hide", &visible, false); }
  fw::Status set_focus() override { return request("set_focus", &focused, true); }
  fw::Status close() override { return request("close"); }
  fw::Status start_dragging() override { return request("start_dragging"); }

  fw::Status navigate(const std::string& url) override;
  // Recorded as "load_html <url>"; the document is kept in `html`.
  fw::Status load_html(const std::string& document, const std::string& url) override;
  std::string html;
  fw::Status eval(const std::string& script) override;
  std::string url() const override;
  void on_event(EventHandler handler) override;

 private:
  fw::Result<bool> answer(const bool& value) const;
  fw::Status request(const std::string& name, bool* field = nullptr, bool value = false);

  mutable std::mutex mutex_;
  std::string label_;
  std::vector<std::string> webviews_;
  std::string url_ = "https://pos.test/";
  std::vector<EventHandler> handlers_;
  mutable std::vector<std::thread::id> question_threads_;
};

}  // namespace test_support
