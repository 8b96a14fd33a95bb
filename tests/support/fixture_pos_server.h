#pragma once
// A loopback server for the fixture POS pages (tests/fixtures/pos): serves
// them with "{{name}}" placeholders filled in, and collects what the pages
// report with fetch POST /report {"name": ..., "value": ...}. Several servers
// (several origins) can share one report book.
#include <chrono>
#include <condition_variable>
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

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, nlohmann::json> values_;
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

 private:
  ServerResponse serve(const ServerRequest& request);

  std::shared_ptr<ReportBook> reports_;
  std::mutex mutex_;
  std::map<std::string, std::string> placeholders_;
  std::unique_ptr<HttpServer> server_;
};

}  // namespace test_support
