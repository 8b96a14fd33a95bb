#pragma once
// The update service as the application's configuration sets it up: the
// "updater" plugin settings, the package version and the bundle type.
#include "framework/app.h"
#include "framework/updater/updater.h"

namespace fw {

// Plugin settings read: "endpoints" (array of URLs), "pubkey" (Base64 of the
// public-key file) and, optionally, "installerArgs" (array of texts).
// Installers are written under the app's cache folder ("updates").
// Installing ends the process through App::exit(0). The request bounds are
// the defaults of UpdateRequestLimits unless the app manages its own.
Result<Updater> build_app_updater(const AppHandle& app);

}  // namespace fw
