#pragma once
// Handing the held update to its installer, which ends this process.
#include "framework/app.h"
#include "framework/invoke.h"
#include "framework/result.h"

namespace velmorika {

// Takes the held update out (it is not put back if installing fails), tells
// the page and starts the installer. On success the process is ending;
// otherwise the error text.
fw::Status apply_downloaded_update(const fw::AppHandle& app);

// The page command: no reply once the installer started (the process ends),
// otherwise rejected with the error text.
void apply_update_and_restart(const fw::AppHandle& app, const fw::Responder& responder);

}  // namespace velmorika
