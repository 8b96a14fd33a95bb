/*
 * ReportBook keeps the latest JSON value and a report count per name under one mutex, and every
 * add wakes all waiters through one condition variable, each rechecking its own predicate.
 * FixturePosServer routes requests from its HttpServer to that book, to a health answer, to a
 * queue of steps or to fixture files. Files are read from disk on each request and have every
 * "{{name}}" placeholder replaced before sending. The constructor registers ORIGIN with the
 * server's own address.
 */
#include "tests/support/fixture_pos_server.h"

#include <fstream>
#include <iterator>

#include "tests/support/paths.h"

namespace test_support {

void ReportBook::add(const std::string& name, nlohmann::json value) {
  {
    std::lock_guard lock(mutex_);
    // A later report under the same name replaces the value while the count keeps growing, so
    // count() tells repeats apart where the value alone cannot.
    values_[name] = std::move(value);
    ++counts_[name];
  }
  // Notified after the lock is released, so woken waiters can take the mutex at once.
  changed_.notify_all();
}

std::optional<nlohmann::json> ReportBook::wait_for(const std::string& name,
                                                   std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // Returns as soon as any value exists under the name, including one reported before the call.
  if (!changed_.wait_for(lock, timeout, [&] { return values_.contains(name); }))
    return std::nullopt;
  return values_.at(name);
}

bool ReportBook::has(const std::string& name) {
  std::lock_guard lock(mutex_);
  return values_.contains(name);
}

std::optional<nlohmann::json> ReportBook::wait_until(
    const std::string& name, const std::function<bool(const nlohmann::json&)>& holds,
    std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The wait's outcome is not used: after a timeout the current value is returned whether or not
  // holds accepts it.
  changed_.wait_for(lock, timeout, [&] {
    auto found = values_.find(name);
    return found != values_.end() && holds(found->second);
  });
  auto found = values_.find(name);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

std::optional<nlohmann::json> ReportBook::get(const std::string& name) {
  std::lock_guard lock(mutex_);
  auto found = values_.find(name);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

int ReportBook::count(const std::string& name) {
  std::lock_guard lock(mutex_);
  const auto found = counts_.find(name);
  return found == counts_.end() ? 0 : found->second;
}

bool ReportBook::wait_for_count_above(const std::string& name, int seen,
                                      std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // With seen taken from count() before an action, this turns true only once a further report has
  // arrived.
  return changed_.wait_for(lock, timeout, [&] {
    const auto found = counts_.find(name);
    return found != counts_.end() && found->second > seen;
  });
}

FixturePosServer::FixturePosServer(std::shared_ptr<ReportBook> reports,
                                   std::map<std::string, std::string> placeholders)
    : reports_(std::move(reports)), placeholders_(std::move(placeholders)) {
  // The handler captures this; server_ is declared last, so it is destroyed first and stops
  // serving before the state the handler uses goes.
  server_ = std::make_unique<HttpServer>([this](const ServerRequest& r) { return serve(r); });
  set_placeholder("ORIGIN", origin());
}

void FixturePosServer::set_placeholder(const std::string& name, const std::string& value) {
  std::lock_guard lock(mutex_);
  placeholders_[name] = value;
}

ServerResponse FixturePosServer::read_report(const std::string& target) {
  // Names are plain words: no decoding of the query.
  const std::string prefix = "/report?name=";
  if (!target.starts_with(prefix)) return ServerResponse::status_only(400, "Bad Request");
  // Everything after the prefix is the name, so /report?name=a&b=c looks up "a&b=c".
  auto value = reports_->get(target.substr(prefix.size()));
  if (!value) return ServerResponse::status_only(404, "Not Found");
  ServerResponse response = ServerResponse::text(value->dump());
  // no-store keeps a polling page from being served a cached answer instead of the current value.
  response.headers.push_back({"Cache-Control", "no-store"});
  return response;
}

std::string FixturePosServer::origin() const { return "http://" + server_->authority(); }

void FixturePosServer::set_root_page(const std::string& file) {
  std::lock_guard lock(mutex_);
  root_page_ = file;
}

void FixturePosServer::set_health_status(int status) { health_status_ = status; }

int FixturePosServer::queue_step(std::string body) {
  // The counter is static, shared by every server in the process, which is what makes ids unique
  // across servers.
  static std::atomic<int> next_id{1};
  const int id = next_id++;
  std::lock_guard lock(mutex_);
  steps_.push_back({{"id", id}, {"body", std::move(body)}});
  return id;
}

ServerResponse FixturePosServer::next_step() {
  std::lock_guard lock(mutex_);
  // Each step is handed out once, oldest first; 204 tells the polling page there is nothing to run
  // yet.
  if (steps_.empty()) return ServerResponse::status_only(204, "No Content");
  ServerResponse response = ServerResponse::text(steps_.front().dump());
  steps_.pop_front();
  response.headers.push_back({"Cache-Control", "no-store"});
  return response;
}

ServerResponse FixturePosServer::serve(const ServerRequest& request) {
  if (request.method == "POST" && request.target == "/report") {
    // Parsing without exceptions yields a discarded value on bad JSON. Any body that is not an
    // object with a string name is dropped, yet the reply is "ok" either way; a missing value is
    // stored as null.
    auto json = nlohmann::json::parse(request.body, nullptr, false);
    if (json.is_object() && json.contains("name") && json["name"].is_string())
      reports_->add(json["name"].get<std::string>(), json.value("value", nlohmann::json()));
    return ServerResponse::text("ok");
  }
  // Routing goes by the path without its query; only /report is handed the full target, since it
  // needs the query.
  std::string path = request.target.substr(0, request.target.find('?'));
  if (request.method == "GET" && path == "/report") return read_report(request.target);
  if (path == "/health") {
    ++health_requests_;
    return ServerResponse::status_only(health_status_, "Health");
  }
  if (path == "/next-step") return next_step();
  // The root page is substituted before the name check below, so it too must be a plain file name.
  if (path == "/") {
    std::lock_guard lock(mutex_);
    path = "/" + root_page_;
  }
  // Only plain file names from the fixture folder.
  if (path.find("..") != std::string::npos || path.find('/', 1) != std::string::npos)
    return ServerResponse::status_only(404, "Not Found");
  // The leading slash is dropped to form a path relative to the fixture folder.
  std::ifstream in(source_dir() / "tests/fixtures/pos" / path.substr(1));
  if (!in) return ServerResponse::status_only(404, "Not Found");
  std::string body((std::istreambuf_iterator<char>(in)), {});
  {
    std::lock_guard lock(mutex_);
    for (const auto& [name, value] : placeholders_) {
      const std::string key = "{{" + name + "}}";
      for (auto at = body.find(key); at != std::string::npos;
           at = body.find(key, at + value.size()))
        body.replace(at, key.size(), value);
    }
  }
  ServerResponse response;
  response.body = std::move(body);
  // Any file not ending in .js is labelled HTML.
  const bool script = path.ends_with(".js");
  response.headers.push_back(
      {"Content-Type", script ? "text/javascript; charset=utf-8" : "text/html; charset=utf-8"});
  response.headers.push_back({"Cache-Control", "no-store"});
  // The test is on the path prefix, so every file whose name starts with bench gets these headers.
  if (path.starts_with("/bench")) {
    // Cross-origin isolation gives the page a fine-grained clock.
    response.headers.push_back({"Cross-Origin-Opener-Policy", "same-origin"});
    response.headers.push_back({"Cross-Origin-Embedder-Policy", "require-corp"});
  }
  return response;
}

}  // namespace test_support
