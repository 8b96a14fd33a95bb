#include "tests/support/window_double.h"

namespace test_support {

void WindowDouble::fire(const fw::WindowEvent& event) {
  for (auto& handler : handlers_) handler(event);
}

fw::Result<bool> WindowDouble::answer(bool value) const {
  if (query_error) return fw::error(*query_error);
  return value;
}

fw::Status WindowDouble::request(const std::string& name, bool& field, bool value) {
  requests.push_back(name);
  if (request_error) return fw::error(*request_error);
  if (apply_requests) field = value;
  return {};
}

fw::Status WindowDouble::close() {
  requests.push_back("close");
  if (request_error) return fw::error(*request_error);
  return {};
}

fw::Status WindowDouble::start_dragging() {
  requests.push_back("start_dragging");
  if (request_error) return fw::error(*request_error);
  return {};
}

fw::Status WindowDouble::navigate(const std::string& url) {
  requests.push_back("navigate " + url);
  if (request_error) return fw::error(*request_error);
  url_ = url;
  return {};
}

fw::Status WindowDouble::eval(const std::string& script) {
  if (eval_fails) return fw::error("webview gone");
  scripts.push_back(script);
  return {};
}

}  // namespace test_support
