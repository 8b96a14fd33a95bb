/*
 * Carries one decoded page call from the run-key check to exactly one reply or none. A message
 * without the run's key, or without a window, is dropped unanswered. One that could not be read is
 * answered with its reason: at once when it has no command, otherwise only after the access check.
 * An admitted call becomes an Invoke routed to a framework command set, a plugin, or the
 * application's handler, and any call none of them takes is rejected as not found.
 */
#include "framework/ipc/page_calls.h"

#include "framework/assets.h"
#include "framework/ipc/app_command_set.h"
#include "framework/ipc/window_command_set.h"

namespace fw {
namespace {

Result<Admission> judge(App& app, const Window& window, std::string_view webview_label,
                        const PageMessage& message) {
  // Used when the app context has no access list; the statics keep everything the environment
  // refers to alive beyond this call.
  static const ResolvedAccess no_access;
  static const std::string custom_schemes[] = {std::string(asset_scheme)};
  const ResolvedAccess& access = app.context().access ? *app.context().access : no_access;
  // Built once, on the first call judged.
  static const LocalContent local = embedded_local_content();
  OriginProvider origin;
  // The origin provider stays default-constructed unless the application registered a
  // RemoteOriginSource.
  if (const auto* source = app.states().try_get<RemoteOriginSource>()) origin = source->origin;
  AccessEnvironment environment{access, local, custom_schemes, origin};
  const std::string label = window.label();
  AccessCall call{message.command, label, webview_label, message.url};
  return check_access(call, environment);
}

// "plugin:<group>|<command>" to the group's command set.
bool dispatch_framework_command(const AppHandle& app, Invoke& call) {
  // Precondition: the command starts with the prefix. E.g. "plugin:window|start_dragging" gives
  // group "window" and command "start_dragging".
  std::string_view rest = std::string_view(call.command).substr(kFrameworkCommandPrefix.size());
  const auto bar = rest.find('|');
  // No bar means no group, so the call ends up rejected as not found.
  if (bar == std::string_view::npos) return false;
  const std::string_view group = rest.substr(0, bar);
  const std::string_view command = rest.substr(bar + 1);
  if (group == "window") return handle_window_command(call, command);
  if (group == "app") return handle_app_command(call, command);
  const Plugin* plugin = app->plugin(group);
  // A group with no plugin, or a plugin without a handle, counts as not handled.
  return plugin && plugin->handle && plugin->handle(call, command);
}

}  // namespace

std::string not_found_message(std::string_view command) {
  return "Command " + std::string(command) + " not found";
}

void dispatch_page_call(const AppHandle& app, std::shared_ptr<Window> window,
                        std::string webview_label, PageMessage message, Responder responder,
                        std::string_view run_key) {
  if (!is_run_key(message.key, run_key) || !window) return;
  // Without a command there is nothing to judge access by, so the reason is sent straight away.
  if (message.unreadable && message.command.empty()) {
    responder.reject(std::move(*message.unreadable));
    return;
  }
  if (auto admitted = judge(*app, *window, webview_label, message); !admitted) {
    responder.reject(admitted.error());
    return;
  }
  // With a command known, the read failure is only disclosed once access admits that command;
  // otherwise the access error is what the page gets.
  if (message.unreadable) {
    responder.reject(std::move(*message.unreadable));
    return;
  }
  Invoke call{std::move(message.command),
              std::move(message.body),
              std::move(window),
              std::move(webview_label),
              std::move(message.url),
              responder,
              app};
  // Copied before dispatch, because the handlers receive the call by reference and the name is
  // still needed for the not-found reply.
  const std::string name = call.command;
  bool handled = false;
  if (name.starts_with(kFrameworkCommandPrefix)) {
    handled = dispatch_framework_command(app, call);
  } else if (const auto& handler = app->invoke_handler()) {
    handled = handler(call);
  }
  // A handler that takes a call owes its reply; one that leaves it is answered here.
  if (!handled) responder.reject(not_found_message(name));
}

}  // namespace fw
