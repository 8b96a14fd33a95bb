/*
 * Out-of-line members of RecordingWindow. Each window request is first logged by name in requests
 * and then fails with request_error when that is set, so tests see attempted calls even when they
 * fail.
 */
#include "tests/support/recording_window.h"

namespace test_support {

void RecordingWindow::fire(const fw::WindowEvent& event) {
  // Handlers run in handlers_ order, on the caller's thread.
  for (auto& handler : handlers_) handler(event);
}

fw::Result<bool> RecordingWindow::answer(bool value) const {
  // Every state query fails alike while query_error is set.
  if (query_error) return fw::error(*query_error);
  return value;
}

fw::Status RecordingWindow::request(const std::string& name, bool& field, bool value) {
  requests.push_back(name);
  if (request_error) return fw::error(*request_error);
  // With apply_requests off, the request is logged and succeeds but the state stays, as if the
  // window ignored it.
  if (apply_requests) field = value;
  return {};
}

fw::Status RecordingWindow::close() {
  requests.push_back("close");
  if (request_error) return fw::error(*request_error);
  return {};
}

fw::Status RecordingWindow::start_dragging() {
  requests.push_back("start_dragging");
  if (request_error) return fw::error(*request_error);
  return {};
}

fw::Status RecordingWindow::navigate(const std::string& url) {
  requests.push_back("navigate " + url);
  if (request_error) return fw::error(*request_error);
  url_ = url;
  return {};
}

fw::Status RecordingWindow::eval(const std::string& script) {
  // eval is not logged in requests, and eval_fails rejects the script before it is kept.
  if (eval_fails) return fw::error("webview gone");
  scripts.push_back(script);
  return {};
}

}  // namespace test_support
