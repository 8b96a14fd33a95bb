/*
 * Runs update checks and reports their results. run_update_check builds an updater and checks
 * once. In notify mode it reports failures and "up to date" with both a page event and a desktop
 * notification. A found update goes through announce_if_new, which asks UpdateManager whether the
 * version is new before announcing it. The two page commands differ only in mode, and the
 * background coroutine repeats silent checks off the pool, sleeping between them.
 */
#include "src/commands/updater/update_check.h"

#include "framework/blocking.h"
#include "framework/runtime.h"
#include "framework/updater/app_updater.h"
#include "src/commands/updater/emit_update.h"
#include "src/commands/updater/show_notification.h"
#include "src/commands/updater/update_manager.h"

namespace velmorika {
namespace {

constexpr const char* kAppTitle = "Velmorika POS";

void report_up_to_date(fw::App& app) {
  emit_update(app, UpdateEvent::up_to_date());
  show_notification(app, kAppTitle, "You're running the latest version.");
}

void report_failure(fw::App& app, const std::string& message) {
  emit_update(app, UpdateEvent::failed(message));
  show_notification(app, kAppTitle,
                    "Couldn't check for updates. Check your connection and try again.");
}

void announce_if_new(fw::App& app, const fw::Update& update, CheckMode mode) {
  std::string version = update.version();
  std::optional<std::string> notes = update.notes();
  // offer_if_new returns false for the version already offered, so repeated checks that find 1.4.0
  // announce it only once. The notification follows only in notify mode.
  if (!app.state<UpdateManager>().offer_if_new(version)) return;
  emit_update(app, UpdateEvent::available(version, notes));
  if (mode == CheckMode::notify) {
    show_notification(app, "Velmorika POS update available",
                      "Version " + version + " is ready. Open the app to install it.");
  }
}

fw::Result<fw::Json> as_reply(fw::Result<bool> outcome) {
  if (!outcome) return std::unexpected(outcome.error());
  return fw::Json(*outcome);
}

}  // namespace

fw::Result<bool> run_update_check(const fw::AppHandle& app, CheckMode mode) {
  auto updater = TRY(fw::build_app_updater(app));
  auto found = updater.check();
  if (!found) {
    // A silent check still returns the error; it just tells neither the page nor the desktop.
    if (mode == CheckMode::notify) report_failure(*app, found.error());
    return std::unexpected(found.error());
  }
  if (!*found) {
    if (mode == CheckMode::notify) report_up_to_date(*app);
    return false;
  }
  // True is returned even when the version was announced before and nothing was sent this time.
  announce_if_new(*app, **found, mode);
  return true;
}

fw::Result<fw::Json> start_background_check(const fw::AppHandle& app) {
  return as_reply(run_update_check(app, CheckMode::silent));
}

fw::Result<fw::Json> check_for_updates(const fw::AppHandle& app) {
  return as_reply(run_update_check(app, CheckMode::notify));
}

asio::awaitable<void> background_update_check(fw::AppHandle app,
                                              std::chrono::steady_clock::duration interval) {
  while (true) {
    // The outcome, an error included, is of no use here: the page learns of
    // new versions through the "available" event.
    (void)co_await fw::off_pool([&] { return run_update_check(app, CheckMode::silent); });
    co_await fw::Runtime::sleep(interval);
  }
}

}  // namespace velmorika
