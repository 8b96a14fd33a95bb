#include "framework/ipc/page_calls.h"

#include <sodium.h>

#include "framework/assets.h"
#include "framework/base64.h"
#include "framework/ipc/app_command_set.h"
#include "framework/ipc/window_command_set.h"

namespace fw {
namespace {

bool same_key(std::string_view given, std::string_view expected) {
  // Compared in constant time so a page cannot learn the key byte by byte.
  if (given.size() != expected.size() || expected.empty()) return false;
  return sodium_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

Result<Admission> judge(App& app, const Window& window, std::string_view webview_label,
                        const PageMessage& message) {
  static const ResolvedAccess no_access;
  static const std::string custom_schemes[] = {std::string(asset_scheme)};
  const ResolvedAccess& access = app.context().access ? *app.context().access : no_access;
  const LocalContent local = embedded_local_content();
  OriginProvider origin;
  if (const auto* source = app.states().try_get<RemoteOriginSource>()) origin = source->origin;
  AccessEnvironment environment{access, local, custom_schemes, origin};
  const std::string label = window.label();
  AccessCall call{message.command, label, webview_label, message.url};
  return check_access(call, environment);
}

// "plugin:<group>|<command>" to the group's command set.
bool dispatch_framework_command(const AppHandle& app, Invoke& call) {
  std::string_view rest = std::string_view(call.command).substr(kFrameworkCommandPrefix.size());
  const auto bar = rest.find('|');
  if (bar == std::string_view::npos) return false;
  const std::string_view group = rest.substr(0, bar);
  const std::string_view command = rest.substr(bar + 1);
  if (group == "window") return handle_window_command(call, command);
  if (group == "app") return handle_app_command(call, command);
  const Plugin* plugin = app->plugin(group);
  return plugin && plugin->handle && plugin->handle(call, command);
}

}  // namespace

Result<PageMessage> parse_page_message(std::string_view text) {
  // The relay's URL line first; whatever the page's JSON says of a URL is not read.
  const auto line_end = text.find('\n');
  if (line_end == std::string_view::npos) return error("not a page call");
  Json json = Json::parse(text.substr(line_end + 1), nullptr, false);
  if (json.is_discarded() || !json.is_object()) return error("not a page call");
  const auto key = json.find("key");
  const auto cmd = json.find("cmd");
  if (key == json.end() || !key->is_string() || cmd == json.end() || !cmd->is_string())
    return error("not a page call");
  PageMessage message{key->get<std::string>(), cmd->get<std::string>(), Json::object(),
                      std::string(text.substr(0, line_end))};
  if (const auto bytes = json.find("bytes"); bytes != json.end()) {
    if (!bytes->is_string()) return error("not a page call");
    auto decoded = fw::decode_base64(bytes->get<std::string>());
    if (!decoded) return error("bad Base64");
    message.body = std::move(*decoded);
  } else if (const auto args = json.find("args"); args != json.end()) {
    message.body = *args;
  }
  return message;
}

std::string not_found_message(std::string_view command) {
  return "Command " + std::string(command) + " not found";
}

void dispatch_page_call(const AppHandle& app, std::shared_ptr<Window> window,
                        std::string webview_label, PageMessage message, Responder responder,
                        std::string_view run_key) {
  if (!same_key(message.key, run_key) || !window) return;
  if (auto admitted = judge(*app, *window, webview_label, message); !admitted) {
    responder.reject(admitted.error());
    return;
  }
  Invoke call{std::move(message.command),
              std::move(message.body),
              std::move(window),
              std::move(webview_label),
              std::move(message.url),
              responder,
              app};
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
