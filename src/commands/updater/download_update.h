#pragma once
// Downloading an offered update: a fresh check, a streamed download with one
// progress event per chunk, signature verification, then the update is held.

#include "framework/app.h"
#include "framework/json.h"
#include "framework/result.h"

namespace velmorika {

// The page command: null once the update is held and the tray menu
// refreshed, or the error text.
fw::Result<fw::Json> download_update(const fw::AppHandle& app);

void refresh_tray_menu(fw::App& app);

}  // namespace velmorika
