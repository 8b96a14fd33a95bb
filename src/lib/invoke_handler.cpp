#include "src/lib/invoke_handler.h"

#include <exception>
#include <string>

#include "framework/blocking.h"
#include "framework/ipc/args.h"
#include "framework/ipc/page_calls.h"
#include "src/lib/command_table.h"
#include "src/lib/main_window.h"

namespace velmorika {
namespace {

using enum CommandId;

// Reads the arguments in order and stops at the first that fails; the body
// runs only when all are there.
#define READ(var, expr) \
  auto var = (expr);    \
  if (!var) return fw::error(var.error())

Reply run_sync_command(CommandId id, fw::Invoke& call, const CommandBodies& bodies) {
  const std::string_view name = command_name(id);
  const fw::InvokeBody& body = call.body;
  switch (id) {
    case kick_drawer: {
      READ(printer, fw::read_optional_text(body, name, "printer"));
      return bodies.kick_drawer(std::move(*printer));
    }
    case list_printers:
      return bodies.list_printers();
    case print_label: {
      READ(html, fw::read_required_text(body, name, "html"));
      READ(printer, fw::read_optional_text(body, name, "printer"));
      READ(width, fw::read_optional_number(body, name, "widthInches"));
      READ(height, fw::read_optional_number(body, name, "heightInches"));
      return bodies.print_label(call.app, std::move(*html), std::move(*printer), *width, *height);
    }
    case print_invoice: {
      READ(html, fw::read_required_text(body, name, "html"));
      READ(printer, fw::read_optional_text(body, name, "printer"));
      READ(width, fw::read_optional_number(body, name, "widthInches"));
      READ(height, fw::read_optional_number(body, name, "heightInches"));
      READ(margin, fw::read_optional_number(body, name, "marginInches"));
      return bodies.print_invoice(call.app, std::move(*html), std::move(*printer), *width, *height,
                                  *margin);
    }
    case get_runtime_origin:
      return bodies.get_runtime_origin(call.app);
    case set_runtime_origin: {
      READ(origin, fw::read_required_text(body, name, "origin"));
      return bodies.set_runtime_origin(call.app, std::move(*origin));
    }
    case reset_runtime_origin:
      return bodies.reset_runtime_origin(call.app);
    default:
      break;
  }
  // The window commands: the calling window first, then the arguments.
  if (!call.window || !hosts_only_its_own_webview(*call.window))
    return fw::error(std::string(kNotAWebviewWindow));
  fw::Window& window = *call.window;
  switch (id) {
    case minimize_window:
      return bodies.minimize_window(window);
    case toggle_maximize_window:
      return bodies.toggle_maximize_window(window);
    case close_window:
      return bodies.close_window(window);
    case start_drag_window:
      return bodies.start_drag_window(window);
    case is_maximized_window:
      return bodies.is_maximized_window(window);
    case is_fullscreen_window:
      return bodies.is_fullscreen_window(window);
    case toggle_fullscreen_window:
      return bodies.toggle_fullscreen_window(window);
    case set_fullscreen_window: {
      READ(fullscreen, fw::read_required_bool(body, name, "fullscreen"));
      return bodies.set_fullscreen_window(window, *fullscreen);
    }
    default:
      return fw::error(fw::not_found_message(name));
  }
}

#undef READ

const CommandBodies::AsyncBody* async_body(CommandId id, const CommandBodies& bodies) {
  switch (id) {
    case download_update:
      return &bodies.download_update;
    case get_update_state:
      return &bodies.get_update_state;
    case check_for_updates:
      return &bodies.check_for_updates;
    case get_network_status:
      return &bodies.get_network_status;
    case start_background_check:
      return &bodies.start_background_check;
    case apply_update_and_restart:
      return &bodies.apply_update_and_restart;
    default:
      return nullptr;
  }
}

// Commands whose body waits on a server (a health probe, an update transfer)
// or on the disk (writing out an installer). Their task runs on a blocking
// thread: a server that never answers then holds that thread only, never a
// worker of the command pool that every other asynchronous call needs.
bool waits_on_the_outside(CommandId id) {
  return id == download_update || id == check_for_updates || id == get_network_status ||
         id == start_background_check || id == apply_update_and_restart;
}

// The reply owed to a call whose task ended in an exception.
std::string task_failure_text(std::string_view name, const std::exception_ptr& error) {
  const std::string head = "command " + std::string(name) + " failed";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return head + ": " + e.what();
  } catch (...) {
    return head;
  }
}

}  // namespace

bool dispatch_command(fw::Invoke& call, const CommandBodies& bodies) {
  const auto id = find_command(call.command);
  if (!id) return false;
  if (const auto* body = async_body(*id, bodies)) {
    // The task owns the whole call; nothing of it is read on this thread.
    auto task_call = std::make_shared<fw::Invoke>(std::move(call));
    auto task = [task_call, body = *body] {
      try {
        body(task_call->app, task_call->responder);
      } catch (...) {
        // The call is still owed its one reply; the task's end is reported
        // as any failed task's is.
        task_call->responder.reject(
            task_failure_text(task_call->command, std::current_exception()));
        throw;
      }
    };
    if (waits_on_the_outside(*id)) {
      fw::spawn_blocking(std::move(task));
    } else {
      task_call->app->runtime().spawn(std::move(task));
    }
    return true;
  }
  call.responder.reply(run_sync_command(*id, call, bodies));
  return true;
}

bool invoke_handler(fw::Invoke& call) { return dispatch_command(call, shell_command_bodies()); }

}  // namespace velmorika
