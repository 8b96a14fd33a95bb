#pragma once
// When the main window's web process ends (a crash, a kill, out of memory),
// the view keeps its last picture and answers nothing. The window loads the
// POS origin in force again, at most three times a minute; past that it shows
// the splash page with a line saying the POS page stopped and a link to try
// again.
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "framework/app.h"
#include "framework/window.h"

namespace velmorika {

inline constexpr std::size_t kMainViewReloadLimit = 3;
inline constexpr std::chrono::seconds kMainViewReloadWindow{60};
inline constexpr std::string_view kPosPageStoppedText = "The POS page stopped.";
inline constexpr std::string_view kRetryText = "Try again";

void attach_main_view_recovery(const fw::AppHandle& app, const std::shared_ptr<fw::Window>& window);

// The splash page with the stopped line and a link to `pos_url` in place of
// its "connecting" line.
std::string stopped_splash_page(std::string_view splash, std::string_view pos_url);

}  // namespace velmorika
