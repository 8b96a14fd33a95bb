#pragma once
// A window without a window system: answers state questions from fields the
// test sets, records every request and script, and can be made to fail.
#include <optional>
#include <string>
#include <vector>

#include "framework/window.h"

namespace test_support {

class WindowDouble : public fw::Window {
 public:
  explicit WindowDouble(std::string label = "main") : label_(label), webviews_{label} {}

  // State the questions report; an error text makes the question fail.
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

  std::vector<std::string> requests;  // "minimize", "set_fullscreen(true)", ...
  std::vector<std::string> scripts;   // evaluated push lines

  void set_webview_labels(std::vector<std::string> labels) { webviews_ = std::move(labels); }
  void fire(const fw::WindowEvent& event);

  std::string label() const override { return label_; }
  std::vector<std::string> webview_labels() const override { return webviews_; }

  fw::Result<bool> is_fullscreen() const override { return answer(fullscreen); }
  fw::Result<bool> is_maximized() const override { return answer(maximized); }
  fw::Result<bool> is_minimized() const override { return answer(minimized); }
  fw::Result<bool> is_visible() const override { return answer(visible); }
  fw::Result<bool> is_focused() const override { return answer(focused); }

  fw::Status minimize() override { return request("minimize", minimized, true); }
  fw::Status unminimize() override { return request("unminimize", minimized, false); }
  fw::Status maximize() override { return request("maximize", maximized, true); }
  fw::Status unmaximize() override { return request("unmaximize", maximized, false); }
  fw::Status set_fullscreen(bool on) override {
    return request(on ? "set_fullscreen(true)" : "set_fullscreen(false)", fullscreen, on);
  }
  fw::Status show() override { return request("show", visible, true); }
  fw::Status hide() override { return request("hide", visible, false); }
  fw::Status set_focus() override { return request("set_focus", focused, true); }
  fw::Status close() override;
  fw::Status start_dragging() override;

  fw::Status navigate(const std::string& url) override;
  fw::Status eval(const std::string& script) override;
  std::string url() const override { return url_; }
  void on_event(EventHandler handler) override { handlers_.push_back(std::move(handler)); }
  size_t handler_count() const { return handlers_.size(); }

 private:
  fw::Result<bool> answer(bool value) const;
  fw::Status request(const std::string& name, bool& field, bool value);

  std::string label_;
  std::vector<std::string> webviews_;
  std::string url_;
  std::vector<EventHandler> handlers_;
};

}  // namespace test_support
