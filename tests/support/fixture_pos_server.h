#pragma once
// A loopback server for the fixture POS pages (tests/fixtures/pos): serves
// them with "{{name}}" placeholders filled in, and collects what the pages
// report with fetch POST /report {"name": ..., "value": ...}; a page reads a
// value back with GET /report?name=<name> (404 until it is there), which lets
// a test hold a page until it has taken its measurements. Several servers
// (several origins) can share one report book. It also answers GET /health
// with a status the test sets, and hands steps (script bodies) to a page that
// polls for them (driver.html).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "tests/support/http_server.h"

namespace test_support {

class ReportBook {
 public:
  void add(const std::string& name, nlohmann::json value);
  // The value reported under the name, waiting up to `timeout` for it.
  std::optional<nlohmann::json> wait_for(const std::string& name,
                                         std::chrono::milliseconds timeout);
  bool has(const std::string& name);
  // The value under the name once `holds` is true of it, waiting up to
  // `timeout`; the last value seen (or nothing) otherwise.
  std::optional<nlohmann::json> wait_until(const std::string& name,
                                           const std::function<bool(const nlohmann::json&)>& holds,
                                           std::chrono::milliseconds timeout);
  std::optional<nlohmann::json> get(const std::string& name);
  // How many times the name has been reported.
  int count(const std::string& name);
  // Waits up to `timeout` until the name has been reported more than `seen` times.
  bool wait_for_count_above(const std::string& name, int seen, std::chrono::milliseconds timeout);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, nlohmann::json> values_;
  std::map<std::string, int> counts_;
};

class FixturePosServer {
 public:
  FixturePosServer(std::shared_ptr<ReportBook> reports,
                   std::map<std::string, std::string> placeholders = {});
  // Placeholders may name other servers' origins, known only once they run.
  void set_placeholder(const std::string& name, const std::string& value);
  // "http://127.0.0.1:<port>"
  std::string origin() const;
  ReportBook& reports() { return *reports_; }

  // The fixture file "/" serves; "index.html" unless set.
  void set_root_page(const std::string& file);
  // The status GET /health answers with (200 unless set), and how many
  // health requests came so far.
  void set_health_status(int status);
  std::size_t health_requests() const { return health_requests_; }
  // Queues the body of an async function for the page to run; the page
  // reports its outcome ({"ok", "value"} or {"ok": false, "error"}) under
  // "step:<id>". Returns the id, unique in the process.
  int queue_step(std::string body);

 private:
  ServerResponse serve(const ServerRequest& request);
  ServerResponse read_report(const std::string& target);
  ServerResponse next_step();

  std::shared_ptr<ReportBook> reports_;
  std::mutex mutex_;
  std::map<std::string, std::string> placeholders_;
  std::string root_page_ = "index.html";
  std::deque<nlohmann::json> steps_;
  std::atomic<int> health_status_{200};
  std::atomic<std::size_t> health_requests_{0};
  std::unique_ptr<HttpServer> server_;
};

}  // namespace test_support
