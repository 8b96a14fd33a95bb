#include "src/commands/updater/install_update.h"

#include "src/commands/updater/emit_update.h"
#include "src/commands/updater/update_manager.h"

namespace velmorika {

fw::Status apply_downloaded_update(const fw::AppHandle& app) {
  auto held = app->state<UpdateManager>().take_download();
  if (!held) return fw::error("No downloaded update to install");
  emit_update(*app, UpdateEvent::installing(held->version));
  std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(held->bytes.data()),
                                       held->bytes.size());
  // Installing ends the process through the application's exit once the
  // installer runs, so no restart of our own follows.
  return held->update.install(bytes);
}

void apply_update_and_restart(const fw::AppHandle& app, const fw::Responder& responder) {
  if (auto installed = apply_downloaded_update(app); !installed) {
    responder.reject(installed.error());
  }
}

}  // namespace velmorika
