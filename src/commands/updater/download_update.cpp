/*
 * Downloads an offered update for the page. It runs a fresh check, then a download that pushes
 * downloading, progress and downloaded events. It stores the result in UpdateManager and refreshes
 * the tray menu so the restart item matches whether an update is held.
 */
#include "src/commands/updater/download_update.h"

#include "framework/updater/app_updater.h"
#include "src/commands/updater/emit_update.h"
#include "src/commands/updater/tray_menu_refresh.h"
#include "src/commands/updater/update_manager.h"

namespace velmorika {

fw::Result<fw::Json> download_update(const fw::AppHandle& app) {
  auto updater = TRY(fw::build_app_updater(app));
  auto found = TRY(updater.check());
  if (!found) return fw::error("No update available to download");
  fw::Update update = std::move(*found);

  emit_update(*app, UpdateEvent::downloading(update.version()));
  auto bytes = update.download(
      [&](std::uint64_t chunk_length, std::optional<std::uint64_t> total) {
        emit_update(*app, UpdateEvent::progress(chunk_length, total));
      },
      [] {});
  if (!bytes) return std::unexpected(bytes.error());

  // The version is copied before the update is moved into the stored record, because it is still
  // needed for the downloaded event.
  std::string version = update.version();
  app->state<UpdateManager>().store_download(
      DownloadedUpdate{std::move(update), version, std::move(*bytes)});
  emit_update(*app, UpdateEvent::downloaded_version(version));
  refresh_tray_menu(*app);
  return fw::Json(nullptr);
}

void refresh_tray_menu(fw::App& app) {
  bool held = app.state<UpdateManager>().holds_download();
  const auto& refresh = app.state<TrayMenuRefresh>().refresh;
  if (refresh) refresh(held);
}

}  // namespace velmorika
