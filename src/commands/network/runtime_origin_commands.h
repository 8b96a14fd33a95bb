#pragma once
// The page commands that read, set and reset the POS origin, and the shared
// step that points the main window at an origin.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "framework/app.h"
#include "framework/result.h"
#include "framework/url/url.h"
#include "src/commands/network/runtime_origin.h"

namespace velmorika {

inline constexpr std::string_view kMainWindowUnavailable = "Main POS window is unavailable";

// The window these commands navigate. The framework's main window is
// adapted to it; tests use a fake.
class OriginWindow {
 public:
  virtual ~OriginWindow() = default;
  // Starts loading `url` in the window's web view without waiting for it.
  virtual fw::Status navigate(const fw::Url& url) = 0;
};

struct RuntimeOriginContext {
  AppDataDirLookup app_data_dir;
  // The window labelled "main", or nullptr when there is none.
  std::function<std::shared_ptr<OriginWindow>()> main_window;
};

// The context for the running shell: the app's data folder and its main
// window (through the shared `main_window` lookup).
RuntimeOriginContext runtime_origin_context(fw::App& app);

fw::Result<std::string> navigate_to_origin(OriginWindow& window, std::string_view origin);

std::string get_runtime_origin(const RuntimeOriginContext& context);
fw::Result<std::string> set_runtime_origin(const RuntimeOriginContext& context,
                                           std::string_view origin);
fw::Result<std::string> reset_runtime_origin(const RuntimeOriginContext& context);

}  // namespace velmorika
