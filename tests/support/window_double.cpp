/*
 * Implements the window test double's locked accessors and its fw::Window behaviour. One mutex
 * guards the request log, script list, URL, handler list and the record of asking threads. Each
 * state question goes through answer, and most state-changing requests go through request. Both
 * record the call before they either fail with the configured text or answer or apply the value.
 * fire calls the event handlers from a copy of the list.
 */
#include "tests/support/window_double.h"

#include <algorithm>

namespace test_support {

void WindowDouble::set_visible(bool value) {
  std::lock_guard lock(mutex_);
  visible = value;
}

void WindowDouble::set_minimized(bool value) {
  std::lock_guard lock(mutex_);
  minimized = value;
}

void WindowDouble::set_query_error(std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  query_error = std::move(text);
}

std::vector<std::string> WindowDouble::evaluated() const {
  std::lock_guard lock(mutex_);
  return scripts;
}

void WindowDouble::clear_evaluated() {
  std::lock_guard lock(mutex_);
  scripts.clear();
}

bool WindowDouble::closed() const {
  std::lock_guard lock(mutex_);
  // A window counts as closed once any close request was logged, even one that failed through
  // request_error, because request logs before it checks for the error.
  return std::ranges::find(requests, "close") != requests.end();
}

std::vector<std::thread::id> WindowDouble::question_threads() const {
  std::lock_guard lock(mutex_);
  return question_threads_;
}

void WindowDouble::set_webview_labels(std::vector<std::string> labels) {
  std::lock_guard lock(mutex_);
  webviews_ = std::move(labels);
}

std::vector<std::string> WindowDouble::webview_labels() const {
  std::lock_guard lock(mutex_);
  return webviews_;
}

// Handlers run unlocked: they may well ask the window questions.
void WindowDouble::fire(const fw::WindowEvent& event) {
  std::vector<EventHandler> handlers;
  {
    std::lock_guard lock(mutex_);
    // A handler that on_event adds during fire is first called on the next fire, because the copy
    // was taken before.
    handlers = handlers_;
  }
  for (auto& handler : handlers) handler(event);
}

size_t WindowDouble::handler_count() const {
  std::lock_guard lock(mutex_);
  return handlers_.size();
}

void WindowDouble::on_event(EventHandler handler) {
  std::lock_guard lock(mutex_);
  handlers_.push_back(std::move(handler));
}

fw::Result<bool> WindowDouble::answer(const bool& value) const {
  std::lock_guard lock(mutex_);
  // The thread is recorded before the error check, so questions that fail are in the list too.
  question_threads_.push_back(std::this_thread::get_id());
  if (query_error) return fw::error(*query_error);
  return value;
}

fw::Status WindowDouble::request(const std::string& name, bool* field, bool value) {
  std::lock_guard lock(mutex_);
  requests.push_back(name);
  if (request_error) return fw::error(*request_error);
  // A null field, as for close and start_dragging, only logs. With apply_requests off, the state
  // stays as the test set it: minimize then leaves minimized false.
  if (field && apply_requests) *field = value;
  return {};
}

fw::Status WindowDouble::navigate(const std::string& url) {
  std::lock_guard lock(mutex_);
  requests.push_back("navigate " + url);
  if (request_error) return fw::error(*request_error);
  // After a failure url_ keeps its previous value, which starts as the default origin.
  url_ = url;
  return {};
}

fw::Status WindowDouble::load_html(const std::string& document, const std::string& url) {
  std::lock_guard lock(mutex_);
  requests.push_back("load_html " + url);
  if (request_error) return fw::error(*request_error);
  html = document;
  url_ = url;
  return {};
}

fw::Status WindowDouble::eval(const std::string& script) {
  std::lock_guard lock(mutex_);
  // A failed eval records nothing, unlike requests, which are logged even when they fail.
  if (eval_fails) return fw::error("webview gone");
  scripts.push_back(script);
  return {};
}

std::string WindowDouble::url() const {
  std::lock_guard lock(mutex_);
  return url_;
}

}  // namespace test_support
