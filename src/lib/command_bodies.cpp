#include "src/lib/command_bodies.h"

#include "framework/spooler/cups_spooler.h"
#include "framework/spooler/loop_waiting_spooler.h"
#include "src/commands/network/app_config.h"
#include "src/commands/network/get_network_status.h"
#include "src/commands/network/network_monitor.h"
#include "src/commands/network/runtime_origin_commands.h"
#include "src/commands/print/kick_drawer.h"
#include "src/commands/print/list_printers.h"
#include "src/commands/print/print_commands.h"
#include "src/commands/updater/download_update.h"
#include "src/commands/updater/install_update.h"
#include "src/commands/updater/update_check.h"
#include "src/commands/updater/update_state.h"
#include "src/lib/window_commands.h"

namespace velmorika {
namespace {

// Runs an origin command against the running shell's context.
template <class F>
Reply with_origin_context(const fw::AppHandle& app, F&& body) {
  fw::Result<std::string> origin = body(runtime_origin_context(*app));
  if (!origin) return fw::error(origin.error());
  return Json(*origin);
}

// Runs an origin command that moves the window to another origin; once it
// has, the health probe asks that origin, the one the page is served from.
template <class F>
Reply moving_to_origin(const fw::AppHandle& app, F&& body) {
  fw::Result<std::string> origin = body(runtime_origin_context(*app));
  if (!origin) return fw::error(origin.error());
  if (app->state<AppConfig>().follow_pos_origin(*origin)) probe_new_health_url(app);
  return Json(*origin);
}

Reply print_reply(const fw::Result<PrintResult>& result) {
  if (!result) return fw::error(result.error());
  return result->to_json();
}

// The print spooler of the process, made on first use (main thread only).
fw::Spooler& spooler() {
  static fw::LoopWaitingSpooler cups(std::make_shared<fw::CupsSpooler>());
  return cups;
}

template <class F>
CommandBodies::AsyncBody replying(F body) {
  return [body](const fw::AppHandle& app, const fw::Responder& responder) {
    responder.reply(body(app));
  };
}

CommandBodies make_shell_bodies() {
  CommandBodies b;
  b.kick_drawer = [](std::optional<std::string> printer) {
    return print_reply(kick_drawer(spooler(), printer));
  };
  b.list_printers = []() -> Reply { return to_json(list_printers(spooler())); };
  b.print_label = [](const fw::AppHandle& app, std::string html, std::optional<std::string> printer,
                     std::optional<double> width, std::optional<double> height) {
    return print_reply(print_label(app, std::move(html), std::move(printer), width, height));
  };
  b.print_invoice = [](const fw::AppHandle& app, std::string html,
                       std::optional<std::string> printer, std::optional<double> width,
                       std::optional<double> height, std::optional<double> margin) {
    return print_reply(
        print_invoice(app, std::move(html), std::move(printer), width, height, margin));
  };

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
    return moving_to_origin(
        app, [&](const RuntimeOriginContext& c) { return set_runtime_origin(c, origin); });
  };
  b.reset_runtime_origin = [](const fw::AppHandle& app) {
    return moving_to_origin(app,
                            [](const RuntimeOriginContext& c) { return reset_runtime_origin(c); });
  };

  b.get_network_status =
      replying([](const fw::AppHandle& app) -> Reply { return get_network_status(*app); });
  b.get_update_state =
      replying([](const fw::AppHandle& app) -> Reply { return get_update_state(*app); });
  b.download_update = replying(download_update);
  b.check_for_updates = replying(check_for_updates);
  b.start_background_check = replying(start_background_check);
  b.apply_update_and_restart = apply_update_and_restart;
  return b;
}

}  // namespace

const CommandBodies& shell_command_bodies() {
  static const CommandBodies bodies = make_shell_bodies();
  return bodies;
}

}  // namespace velmorika
