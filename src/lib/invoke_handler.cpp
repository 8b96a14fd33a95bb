#include "src/lib/invoke_handler.h"

#include <exception>
#include <string>

#include "framework/blocking.h"
#include "framework/ipc/page_calls.h"
#include "src/lib/command_args.h"
#include "src/lib/command_table.h"
#include "src/lib/main_window.h"

namespace velmorika {
namespace {

// One call of one command, on the thread its entry names: the calling
// window first, then the arguments in order (the first that fails is the
// reply), then the body.
void run_command(const CommandSpec& spec, const CommandBody& body, fw::Invoke& call) {
  fw::Window* window = call.window.get();
  if (spec.window == WindowRule::own_webview_only &&
      (!window || !hosts_only_its_own_webview(*window))) {
    call.responder.reject(std::string(kNotAWebviewWindow));
    return;
  }
  auto args = read_command_args(spec, call.body);
  if (!args) {
    call.responder.reject(std::move(args).error());
    return;
  }
  body(CommandCall{call.app, window, *args, call.responder});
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
  const CommandSpec& spec = command_spec(*id);
  const CommandBody* body = bodies.find(*id);
  if (!body) {
    call.responder.reject(fw::not_found_message(spec.name));
    return true;
  }
  if (spec.runs == Runs::on_loop) {
    run_command(spec, *body, call);
    return true;
  }
  // The task owns the whole call; nothing of it is read on this thread.
  auto task_call = std::make_shared<fw::Invoke>(std::move(call));
  auto task = [task_call, &spec, body = *body] {
    try {
      run_command(spec, body, *task_call);
    } catch (...) {
      // The call is still owed its one reply; the task's end is reported
      // as any failed task's is.
      task_call->responder.reject(task_failure_text(spec.name, std::current_exception()));
      throw;
    }
  };
  if (spec.runs == Runs::on_blocking_thread) {
    fw::spawn_blocking(std::move(task));
  } else {
    task_call->app->runtime().spawn(std::move(task));
  }
  return true;
}

bool invoke_handler(fw::Invoke& call) { return dispatch_command(call, shell_command_bodies()); }

}  // namespace velmorika
