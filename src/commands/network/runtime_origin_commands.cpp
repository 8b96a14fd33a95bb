/*
 * Implements the get, set and reset commands for the POS origin on top of runtime_origin's file
 * and environment lookups. Set and reset first change what is persisted, then fetch the main
 * window through the context and hand it to navigate_to_origin, which normalises once more and
 * returns the origin actually loaded. The context's two lookups are the only link to the running
 * app, so a temp folder and a fake window can stand in for them.
 */
#include "src/commands/network/runtime_origin_commands.h"

#include <system_error>

#include "src/commands/network/pos_origin.h"
#include "src/lib/main_window.h"

namespace velmorika {

namespace {

// An empty lookup function counts as no window, the same as one that returns nullptr.
std::shared_ptr<OriginWindow> find_main_window(const RuntimeOriginContext& context) {
  return context.main_window ? context.main_window() : nullptr;
}

// Adapts a framework window to OriginWindow; navigation hands the parsed URL on as its href
// string.
class FrameworkWindow : public OriginWindow {
 public:
  explicit FrameworkWindow(std::shared_ptr<fw::Window> window) : window_(std::move(window)) {}
  fw::Status navigate(const fw::Url& url) override { return window_->navigate(url.href()); }

 private:
  std::shared_ptr<fw::Window> window_;
};

}  // namespace

fw::Result<std::string> navigate_to_origin(OriginWindow& window, std::string_view origin) {
  auto normalised = normalize_pos_origin(origin);
  // A rejected origin returns the normaliser's own error unchanged.
  if (!normalised) return normalised;
  // An accepted origin always parses; this only guards the invariant.
  auto url = fw::Url::parse(*normalised);
  if (!url) return fw::error(std::string(kInvalidPosUrl));
  auto navigated = window.navigate(*url);
  if (!navigated) return fw::error("Unable to navigate to POS origin: " + navigated.error());
  // Returns the normalised origin rather than the caller's text, so callers learn what was
  // actually loaded.
  return normalised;
}

std::string get_runtime_origin(const RuntimeOriginContext& context) {
  return resolve_runtime_origin(context.app_data_dir);
}

fw::Result<std::string> set_runtime_origin(const RuntimeOriginContext& context,
                                           std::string_view origin) {
  auto normalised = normalize_pos_origin(origin);
  if (!normalised) return normalised;
  // A data folder that cannot be resolved or created ends the command before anything is written.
  auto path = TRY(runtime_origin_path(context.app_data_dir));
  auto persisted = persist_runtime_origin(path, *normalised);
  if (!persisted) return fw::error(persisted.error());
  // The new origin stays persisted even if the window is gone: the next
  // start uses it.
  auto window = find_main_window(context);
  if (!window) return fw::error(std::string(kMainWindowUnavailable));
  return navigate_to_origin(*window, *normalised);
}

fw::Result<std::string> reset_runtime_origin(const RuntimeOriginContext& context) {
  // A missing data folder or file is not an error here; removing nothing still leaves the
  // environment or built-in origin in force.
  if (auto path = runtime_origin_path(context.app_data_dir)) {
    std::error_code ignored;
    std::filesystem::remove(*path, ignored);
  }
  // The environment is read afresh, so a VELMORIKA_POS_URL that fails normalisation fails the
  // reset after the file is already gone.
  auto normalised = normalize_pos_origin(default_runtime_origin());
  if (!normalised) return normalised;
  auto window = find_main_window(context);
  if (!window) return fw::error(std::string(kMainWindowUnavailable));
  return navigate_to_origin(*window, *normalised);
}

RuntimeOriginContext runtime_origin_context(fw::App& app) {
  // Both lambdas capture the app by reference, so the context must not outlive it.
  return {[&app] { return app.app_data_dir(); },
          [&app]() -> std::shared_ptr<OriginWindow> {
            auto window = main_window(app);
            if (!window) return nullptr;
            return std::make_shared<FrameworkWindow>(std::move(window));
          }};
}

}  // namespace velmorika
