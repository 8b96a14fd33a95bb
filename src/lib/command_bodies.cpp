/*
 * Builds the shell's table of command bodies once. Each command name is bound to a lambda that
 * takes its arguments from the call's CommandArgs by key and hands them to the print, window,
 * runtime-origin, network or updater functions. Text arguments are moved out of the argument
 * storage, not copied. Print results pass through print_reply and origin results through the two
 * origin helpers, so every failure becomes an error reply and every success a Json value.
 */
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
  // The body gets the running shell's origin context, built from the app; an error result is
  // passed on unchanged as the reply's error, and a success is sent as the origin string in Json.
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
  // Only when the app's AppConfig state reports that it follows the new origin is the health probe
  // pointed at it; after a failure above, neither the config nor the probe is touched.
  if (app->state<AppConfig>().follow_pos_origin(*origin)) probe_new_health_url(app);
  return Json(*origin);
}

// Turns a print result into the reply: its error text, or the PrintResult's own Json.
Reply print_reply(const fw::Result<PrintResult>& result) {
  if (!result) return fw::error(result.error());
  return result->to_json();
}

// The print spooler of the process, made on first use (main thread only).
fw::Spooler& spooler() {
  // A function-local static: the CUPS spooler wrapped in a LoopWaitingSpooler is built on the
  // first call, and every later call returns that same object for the life of the process.
  static fw::LoopWaitingSpooler cups(std::make_shared<fw::CupsSpooler>());
  return cups;
}

CommandBodies make_shell_bodies() {
  CommandBodies b;
  b.bind("kick_drawer", [](const CommandCall& c) {
    // An absent printer stays an unset optional and reaches kick_drawer as it is.
    return print_reply(kick_drawer(spooler(), std::move(c.args.optional_text("printer"))));
  });
  b.bind("list_printers",
         [](const CommandCall&) -> Reply { return to_json(list_printers(spooler())); });
  b.bind("print_label", [](const CommandCall& c) {
    CommandArgs& a = c.args;
    // The arguments follow the print_label entry's order: html, printer, width, height. An unset
    // width or height stays unset here, and the printing code decides the default.
    return print_reply(print_label(c.app, std::move(a.text("html")),
                                   std::move(a.optional_text("printer")), a.number("widthInches"),
                                   a.number("heightInches")));
  });
  b.bind("print_invoice", [](const CommandCall& c) {
    CommandArgs& a = c.args;
    return print_reply(print_invoice(c.app, std::move(a.text("html")),
                                     std::move(a.optional_text("printer")), a.number("widthInches"),
                                     a.number("heightInches"), a.number("marginInches")));
  });

  // The window bodies dereference c.window with no null check of their own; each of these commands
  // carries the own-window rule in the table.
  b.bind("minimize_window", [](const CommandCall& c) { return minimize_window(*c.window); });
  b.bind("toggle_maximize_window",
         [](const CommandCall& c) { return toggle_maximize_window(*c.window); });
  b.bind("close_window", [](const CommandCall& c) { return close_window(*c.window); });
  b.bind("start_drag_window", [](const CommandCall& c) { return start_drag_window(*c.window); });
  b.bind("is_maximized_window",
         [](const CommandCall& c) { return is_maximized_window(*c.window); });
  b.bind("is_fullscreen_window",
         [](const CommandCall& c) { return is_fullscreen_window(*c.window); });
  b.bind("toggle_fullscreen_window",
         [](const CommandCall& c) { return toggle_fullscreen_window(*c.window); });
  b.bind("set_fullscreen_window", [](const CommandCall& c) {
    return set_fullscreen_window(*c.window, c.args.flag("fullscreen"));
  });

  b.bind("get_runtime_origin", [](const CommandCall& c) {
    return with_origin_context(c.app, [](const RuntimeOriginContext& o) -> fw::Result<std::string> {
      return get_runtime_origin(o);
    });
  });
  b.bind("set_runtime_origin", [](const CommandCall& c) {
    // The origin is held by reference and the lambda captures it by reference; it stays valid
    // because moving_to_origin runs the lambda before it returns.
    const std::string& origin = c.args.text("origin");
    return moving_to_origin(
        c.app, [&](const RuntimeOriginContext& o) { return set_runtime_origin(o, origin); });
  });
  b.bind("reset_runtime_origin", [](const CommandCall& c) {
    return moving_to_origin(c.app,
                            [](const RuntimeOriginContext& o) { return reset_runtime_origin(o); });
  });

  b.bind("get_network_status",
         [](const CommandCall& c) -> Reply { return get_network_status(*c.app); });
  b.bind("get_update_state",
         [](const CommandCall& c) -> Reply { return get_update_state(*c.app); });
  b.bind("download_update", [](const CommandCall& c) { return download_update(c.app); });
  b.bind("check_for_updates", [](const CommandCall& c) { return check_for_updates(c.app); });
  b.bind("start_background_check",
         [](const CommandCall& c) { return start_background_check(c.app); });
  // The only body with no reply value: apply_update_and_restart is given the responder and answers
  // through it.
  b.bind("apply_update_and_restart",
         [](const CommandCall& c) { apply_update_and_restart(c.app, c.responder); });
  return b;
}

}  // namespace

const CommandBodies& shell_command_bodies() {
  // Built on the first call; C++ runs the first initialisation of a function-local static only
  // once, even when several threads call at the same time.
  static const CommandBodies bodies = make_shell_bodies();
  return bodies;
}

}  // namespace velmorika
