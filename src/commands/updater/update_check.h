#pragma once
// Update checks: silent ones tell only the page, and only of a version not
// announced before; the others also say "up to date" and "failed", and show
// desktop notifications.
#include <asio/awaitable.hpp>
#include <chrono>

#include "framework/app.h"
#include "framework/json.h"
#include "framework/result.h"

namespace velmorika {

enum class CheckMode { silent, notify };

inline constexpr std::chrono::seconds kUpdateCheckInterval{14'400};

// True when an update is offered (announced now or before), false when none.
fw::Result<bool> run_update_check(const fw::AppHandle& app, CheckMode mode);

// The page commands: reply true or false, or reject with the error text.
fw::Result<fw::Json> start_background_check(const fw::AppHandle& app);
fw::Result<fw::Json> check_for_updates(const fw::AppHandle& app);

// The endless background task: a silent check at once, then again
// `interval` after each check has ended. Runs on the runtime's timer, so no
// worker is held while it waits.
asio::awaitable<void> background_update_check(
    fw::AppHandle app, std::chrono::steady_clock::duration interval = kUpdateCheckInterval);

}  // namespace velmorika
