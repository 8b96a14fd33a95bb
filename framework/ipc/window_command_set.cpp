/*
 * Serves window commands from a table built once, in which each command name maps to a handler
 * that takes the target window, the call and the command name, and returns JSON or an error.
 * handle_window_command looks the name up and finds the target window from the optional "label"
 * argument. It then runs the handler and sends the result through the call's responder. Questions
 * are wrapped by ask, which turns the answer into JSON through the to_json overloads. Actions
 * without a value are wrapped by request and answer null.
 */
#include "framework/ipc/window_command_set.h"

#include <functional>
#include <map>

#include "framework/app.h"
#include "framework/ipc/args.h"

namespace fw {
namespace {

using Command = std::function<Result<Json>(Window&, const Invoke&, std::string_view)>;

// Sizes, positions and monitors become objects whose keys keep this insertion order, since Json is
// ordered.
Json to_json(const Size& size) { return Json{{"width", size.width}, {"height", size.height}}; }
Json to_json(const Position& position) { return Json{{"x", position.x}, {"y", position.y}}; }
Json to_json(const MonitorInfo& monitor) {
  return Json{{"name", monitor.name},
              {"position", to_json(monitor.position)},
              {"size", to_json(monitor.size)},
              {"scaleFactor", monitor.scale_factor}};
}
// An absent monitor becomes JSON null.
Json to_json(const std::optional<MonitorInfo>& monitor) {
  return monitor ? to_json(*monitor) : Json(nullptr);
}
Json to_json(const std::vector<MonitorInfo>& monitors) {
  Json list = Json::array();
  for (const auto& m : monitors) list.push_back(to_json(m));
  return list;
}
// Numbers, booleans and strings pass straight through. The other answer types use the exact-match
// overloads above, which overload resolution prefers to this template.
template <class T>
requires std::is_arithmetic_v<T> || std::is_same_v<T, std::string> Json to_json(const T& value) {
  return Json(value);
}

// A question: its answer as JSON.
template <class T>
Command ask(Result<T> (Window::*question)() const) {
  return [question](Window& w, const Invoke&, std::string_view) -> Result<Json> {
    auto answer = TRY((w.*question)());
    return to_json(answer);
  };
}

// A request: null once it has been made.
Command request(Status (Window::*action)()) {
  return [action](Window& w, const Invoke&, std::string_view) -> Result<Json> {
    TRY((w.*action)());
    return Json(nullptr);
  };
}

Result<Json> toggle_maximize(Window& w, const Invoke&, std::string_view) {
  // A failed is_maximized counts as not maximized, so the window is then maximized.
  Status done = w.is_maximized().value_or(false) ? w.unmaximize() : w.maximize();
  if (!done) return error(done.error());
  return Json(nullptr);
}

Result<Json> set_fullscreen(Window& w, const Invoke& call, std::string_view name) {
  // The bridge script sends "fullscreen"; "value" is accepted as well.
  const auto* json = std::get_if<Json>(&call.body);
  // Reads "value" only when the body is a JSON object that has "value" and no "fullscreen":
  // {"value":true} reads true, while {"fullscreen":false,"value":true} reads false.
  const bool has_value =
      json && json->is_object() && json->contains("value") && !json->contains("fullscreen");
  auto fullscreen = TRY(read_required_bool(call.body, name, has_value ? "value" : "fullscreen"));
  TRY(w.set_fullscreen(fullscreen));
  return Json(nullptr);
}

Result<Json> monitor_from_point(Window& w, const Invoke& call, std::string_view name) {
  auto x = TRY(read_optional_number(call.body, name, "x"));
  auto y = TRY(read_optional_number(call.body, name, "y"));
  // A missing coordinate counts as 0.
  auto monitor = TRY(w.monitor_from_point(x.value_or(0), y.value_or(0)));
  return to_json(monitor);
}

Result<Json> get_all_windows(Window&, const Invoke& call, std::string_view) {
  Json labels = Json::array();
  // Lists every window of the application, whichever window the call targets.
  for (const auto& window : call.app->windows()) labels.push_back(window->label());
  return labels;
}

const std::map<std::string, Command, std::less<>>& commands() {
  // Built on first use; std::less<> lets find take the string_view name without making a
  // std::string.
  static const std::map<std::string, Command, std::less<>> table = {
      {"minimize", request(&Window::minimize)},
      {"maximize", request(&Window::maximize)},
      {"unmaximize", request(&Window::unmaximize)},
      {"close", request(&Window::close)},
      {"start_dragging", request(&Window::start_dragging)},
      {"toggle_maximize", toggle_maximize},
      {"internal_toggle_maximize", toggle_maximize},
      {"set_fullscreen", set_fullscreen},
      {"is_fullscreen", ask(&Window::is_fullscreen)},
      {"is_maximized", ask(&Window::is_maximized)},
      {"is_minimized", ask(&Window::is_minimized)},
      {"is_visible", ask(&Window::is_visible)},
      {"is_focused", ask(&Window::is_focused)},
      {"is_decorated", ask(&Window::is_decorated)},
      {"is_resizable", ask(&Window::is_resizable)},
      {"is_maximizable", ask(&Window::is_maximizable)},
      {"is_minimizable", ask(&Window::is_minimizable)},
      {"is_closable", ask(&Window::is_closable)},
      {"is_enabled", ask(&Window::is_enabled)},
      {"is_always_on_top", ask(&Window::is_always_on_top)},
      {"title", ask(&Window::title)},
      {"theme", ask(&Window::theme)},
      {"scale_factor", ask(&Window::scale_factor)},
      {"inner_size", ask(&Window::inner_size)},
      {"outer_size", ask(&Window::outer_size)},
      {"inner_position", ask(&Window::inner_position)},
      {"outer_position", ask(&Window::outer_position)},
      {"cursor_position", ask(&Window::cursor_position)},
      {"current_monitor", ask(&Window::current_monitor)},
      {"primary_monitor", ask(&Window::primary_monitor)},
      {"available_monitors", ask(&Window::available_monitors)},
      {"monitor_from_point", monitor_from_point},
      {"get_all_windows", get_all_windows},
  };
  return table;
}

// The window named by "label", else the calling window.
Result<std::shared_ptr<Window>> target_window(const Invoke& call, std::string_view name) {
  auto label = TRY(read_optional_text(call.body, name, "label"));
  if (!label) {
    if (!call.window) return error("window not found");
    return call.window;
  }
  // A label that no window has, or a call without an application, fails the same way as a missing
  // calling window.
  auto window = call.app ? call.app->get_window(*label) : nullptr;
  if (!window) return error("window not found");
  return window;
}

}  // namespace

bool handle_window_command(Invoke& call, std::string_view command) {
  const auto found = commands().find(command);
  // False leaves unknown commands to other handlers. Every other path returns true because the
  // call has already been answered, by reply or by reject.
  if (found == commands().end()) return false;
  auto window = target_window(call, call.command);
  if (!window) {
    call.responder.reject(window.error());
    return true;
  }
  call.responder.reply(found->second(**window, call, call.command));
  return true;
}

}  // namespace fw
