#pragma once
// An application for the update commands: its updater settings point at a
// loopback update server and a test key pair, its main window records the
// pushes, the tray refresh and the process exit are recorded, and
// notifications go to the private notification server.
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "framework/app.h"
#include "tests/support/minisign_keys.h"
#include "tests/support/notification_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/update_server.h"
#include "tests/support/window_double.h"

namespace test_support {

class UpdateAppFixture {
 public:
  // `endpoint` empty: the fixture's own update server.
  explicit UpdateAppFixture(std::string endpoint = "");

  const fw::AppHandle& app() const { return app_; }
  UpdateServer& server() { return server_; }
  const MinisignKeys& keys() const { return keys_; }
  const MinisignKeys& other_keys() const { return other_keys_; }
  NotificationServer& notifications() { return notification_server_; }
  const TempDir& temp() const { return temp_; }

  // The update events pushed to the page so far, as parsed JSON objects,
  // and as their compact texts.
  std::vector<nlohmann::ordered_json> events() const;
  std::vector<std::string> event_texts() const;
  void clear_events() { window_->clear_evaluated(); }
  void remove_main_window();

  std::vector<bool> tray_refreshes() const;
  std::vector<int> exit_codes() const;

  // Offers `version` with `installer`, signed with the fixture's key.
  void offer(const std::string& version, const std::string& installer,
             std::optional<std::string> notes = std::nullopt);

 private:
  TempDir temp_;
  TempDir keys_dir_, other_keys_dir_;
  MinisignKeys keys_{keys_dir_.path()};
  MinisignKeys other_keys_{other_keys_dir_.path()};
  NotificationServer& notification_server_;
  UpdateServer server_;
  std::shared_ptr<WindowDouble> window_ = std::make_shared<WindowDouble>("main");
  mutable std::mutex mutex_;
  std::vector<bool> tray_refreshes_;
  std::vector<int> exit_codes_;
  fw::AppHandle app_;
};

}  // namespace test_support
