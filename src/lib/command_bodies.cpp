#include "src/lib/command_bodies.h"

#include "src/commands/network/runtime_origin_commands.h"
#include "src/lib/main_window.h"
#include "src/lib/window_commands.h"

namespace velmorika {
namespace {

// The main window as the origin commands see it.
class MainOriginWindow final : public OriginWindow {
 public:
  explicit MainOriginWindow(std::shared_ptr<fw::Window> window) : window_(std::move(window)) {}
  fw::Status navigate(const fw::Url& url) override { return window_->navigate(url.href()); }

 private:
  std::shared_ptr<fw::Window> window_;
};

// Runs an origin command with the main window (if any) adapted to it.
template <class F>
Reply with_origin_context(const fw::AppHandle& app, F&& body) {
  std::optional<MainOriginWindow> window;
  if (auto main = main_window(*app)) window.emplace(std::move(main));
  RuntimeOriginContext context{system_app_data_dir(),
                               [&]() -> OriginWindow* { return window ? &*window : nullptr; }};
  fw::Result<std::string> origin = body(context);
  if (!origin) return fw::error(origin.error());
  return Json(*origin);
}

// SEAM: a command whose body has not been merged into this build yet. Each
// use below names the command; replace it with the body when it lands.
template <class... Args>
auto pending(std::string_view name) {
  return [text = "Command " + std::string(name) +
                 " is not available in this build"](Args...) -> Reply { return fw::error(text); };
}

CommandBodies make_shell_bodies() {
  CommandBodies b;
  using Printer = std::optional<std::string>;
  using Inches = std::optional<double>;
  // SEAM: printing and the cash drawer (src/commands/print).
  b.kick_drawer = pending<Printer>("kick_drawer");
  b.list_printers = pending<>("list_printers");
  b.print_label =
      pending<const fw::AppHandle&, std::string, Printer, Inches, Inches>("print_label");
  b.print_invoice =
      pending<const fw::AppHandle&, std::string, Printer, Inches, Inches, Inches>("print_invoice");

  b.minimize_window = minimize_window;
  b.toggle_maximize_window = toggle_maximize_window;
  b.close_window = close_window;
  b.start_drag_window = start_drag_window;
  b.is_maximized_window = is_maximized_window;
  b.is_fullscreen_window = is_fullscreen_window;
  b.toggle_fullscreen_window = toggle_fullscreen_window;
  b.set_fullscreen_window = set_fullscreen_window;

  b.get_runtime_origin = [](const fw::AppHandle& app) {
    return with_origin_context(app, [](const RuntimeOriginContext& c) -> fw::Result<std::string> {
      return get_runtime_origin(c);
    });
  };
  b.set_runtime_origin = [](const fw::AppHandle& app, std::string origin) {
    return with_origin_context(
        app, [&](const RuntimeOriginContext& c) { return set_runtime_origin(c, origin); });
  };
  b.reset_runtime_origin = [](const fw::AppHandle& app) {
    return with_origin_context(
        app, [](const RuntimeOriginContext& c) { return reset_runtime_origin(c); });
  };

  // SEAM: network status (src/commands/network) and updates (src/commands/updater).
  b.get_network_status = pending<const fw::AppHandle&>("get_network_status");
  b.download_update = pending<const fw::AppHandle&>("download_update");
  b.get_update_state = pending<const fw::AppHandle&>("get_update_state");
  b.check_for_updates = pending<const fw::AppHandle&>("check_for_updates");
  b.start_background_check = pending<const fw::AppHandle&>("start_background_check");
  b.apply_update_and_restart = pending<const fw::AppHandle&>("apply_update_and_restart");
  return b;
}

}  // namespace

const CommandBodies& shell_command_bodies() {
  static const CommandBodies bodies = make_shell_bodies();
  return bodies;
}

}  // namespace velmorika
