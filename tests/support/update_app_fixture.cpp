/*
 * Builds an application whose updater reads from a loopback server and checks signatures against a
 * test key, then records what the app does: update pushes evaluated in the main window, tray
 * refresh flags and quit codes. The flags and codes live in vectors guarded by one mutex, and the
 * getters return copies.
 */
#include "tests/support/update_app_fixture.h"

#include <cstdlib>

#include "framework/dispatcher.h"
#include "framework/notification/notification_service.h"
#include "src/commands/updater/tray_menu_refresh.h"
#include "src/commands/updater/update_manager.h"

namespace test_support {
namespace {

// An update push is a line of this form, and the text between prefix and suffix is the JSON event:
// prefix + {"a":1} + suffix gives {"a":1}.
constexpr std::string_view kPushPrefix = "window.__DESKTOP_NATIVE__?.emitUpdate?.(";
constexpr std::string_view kPushSuffix = ");";

}  // namespace

UpdateAppFixture::UpdateAppFixture(std::string endpoint)
    : notification_server_(shared_notification_server()) {
  fw::Context context;
  context.config.product_name = "Velmorika POS";
  context.config.identifier = "com.velmorika.posdesktop";
  // The app's cache folder, where installers are written, is the test's own.
  setenv("XDG_CACHE_HOME", (temp_.path() / "cache").c_str(), 1);
  context.config.bundle.bundle_type = "nsis";
  // An empty endpoint selects this fixture's own manifest URL; the public key belongs to keys_,
  // which is the key offer() signs installers with.
  context.config.plugins["updater"] = {
      {"endpoints", {endpoint.empty() ? server_.manifest_url() : endpoint}},
      {"pubkey", keys_.public_key_base64()},
      {"installerArgs", {"--update", "two words"}}};
  context.package_info.name = "Velmorika POS";
  context.package_info.version = "1.1.29";
  app_ = std::make_shared<fw::App>(std::move(context), fw::make_inline_dispatcher());
  app_->add_window(window_);
  app_->manage(velmorika::UpdateManager{});
  app_->manage(fw::NotificationService("Velmorika POS"));
  app_->manage(velmorika::TrayMenuRefresh{[this](bool held) {
    std::lock_guard lock(mutex_);
    tray_refreshes_.push_back(held);
  }});
  app_->set_loop_quit([this](int code) {
    std::lock_guard lock(mutex_);
    exit_codes_.push_back(code);
  });
  // The notification server is shared across fixtures, so notifications left by earlier fixtures
  // are dropped before the test begins.
  notification_server_.clear();
}

std::vector<std::string> UpdateAppFixture::event_texts() const {
  std::vector<std::string> out;
  for (const auto& line : window_->evaluated()) {
    // Lines without both the prefix and the suffix, such as network status pushes, are skipped.
    if (!line.starts_with(kPushPrefix) || !line.ends_with(kPushSuffix)) continue;
    out.push_back(
        line.substr(kPushPrefix.size(), line.size() - kPushPrefix.size() - kPushSuffix.size()));
  }
  return out;
}

std::vector<nlohmann::ordered_json> UpdateAppFixture::events() const {
  std::vector<nlohmann::ordered_json> out;
  for (const auto& text : event_texts()) out.push_back(nlohmann::ordered_json::parse(text));
  return out;
}

void UpdateAppFixture::remove_main_window() { app_->remove_window("main"); }

std::vector<bool> UpdateAppFixture::tray_refreshes() const {
  std::lock_guard lock(mutex_);
  return tray_refreshes_;
}

std::vector<int> UpdateAppFixture::exit_codes() const {
  std::lock_guard lock(mutex_);
  return exit_codes_;
}

void UpdateAppFixture::offer(const std::string& version, const std::string& installer,
                             std::optional<std::string> notes) {
  server_.offer({version, std::move(notes), keys_.sign_base64(installer)}, installer);
}

}  // namespace test_support
