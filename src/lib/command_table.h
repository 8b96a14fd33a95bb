#pragma once
// The shell's own page commands, one entry each: the name, where the command
// runs, which window rule applies and its arguments in reading order. Plain
// data: the access policy, the tests and the argument fuzzer read this list;
// the bodies bind to its entries by name (command_bodies.cpp).
#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace velmorika {

// Where a call's body runs: at once on the main loop, as a task on the
// worker pool, or as a task on a blocking thread (for bodies that wait on a
// server or the disk, so a server that never answers holds that thread only,
// never a worker that every other asynchronous call needs).
enum class Runs { on_loop, as_task, on_blocking_thread };

// Whether the calling window is checked (before any argument is read).
enum class WindowRule { none, own_webview_only };

// Optional arguments that are not given stay unset; their defaults are the
// bodies' own.
enum class ArgKind { required_text, optional_text, optional_number, required_bool };

struct ArgSpec {
  std::string_view key;
  ArgKind kind;
};

// A command's arguments, in the order they are read.
class ArgList {
 public:
  static constexpr std::size_t kMax = 5;
  constexpr ArgList() = default;
  constexpr ArgList(std::initializer_list<ArgSpec> args) : size_(args.size()) {
    std::copy(args.begin(), args.end(), items_.begin());
  }
  constexpr const ArgSpec* begin() const { return items_.data(); }
  constexpr const ArgSpec* end() const { return items_.data() + size_; }
  constexpr std::size_t size() const { return size_; }

 private:
  std::array<ArgSpec, kMax> items_{};
  std::size_t size_ = 0;
};

struct CommandSpec {
  std::string_view name;
  Runs runs;
  WindowRule window = WindowRule::none;
  ArgList args = {};
};

namespace command_table_detail {
using enum Runs;
using enum ArgKind;
constexpr WindowRule own_window = WindowRule::own_webview_only;
constexpr WindowRule any_window = WindowRule::none;
constexpr ArgSpec kPrinter{"printer", optional_text};
constexpr ArgSpec kHtml{"html", required_text};
constexpr ArgSpec kWidth{"widthInches", optional_number};
constexpr ArgSpec kHeight{"heightInches", optional_number};
constexpr ArgSpec kMargin{"marginInches", optional_number};

inline constexpr CommandSpec kCommands[] = {
    {"kick_drawer", on_loop, any_window, {kPrinter}},
    {"print_label", on_loop, any_window, {kHtml, kPrinter, kWidth, kHeight}},
    {"close_window", on_loop, own_window},
    {"list_printers", on_loop},
    {"print_invoice", on_loop, any_window, {kHtml, kPrinter, kWidth, kHeight, kMargin}},
    {"minimize_window", on_loop, own_window},
    {"download_update", on_blocking_thread},
    {"get_update_state", as_task},
    {"start_drag_window", on_loop, own_window},
    {"check_for_updates", on_blocking_thread},
    {"get_network_status", on_blocking_thread},
    {"get_runtime_origin", on_loop},
    {"set_runtime_origin", on_loop, any_window, {{"origin", required_text}}},
    {"is_maximized_window", on_loop, own_window},
    {"reset_runtime_origin", on_loop},
    {"is_fullscreen_window", on_loop, own_window},
    {"set_fullscreen_window", on_loop, own_window, {{"fullscreen", required_bool}}},
    {"start_background_check", on_blocking_thread},
    {"toggle_maximize_window", on_loop, own_window},
    {"apply_update_and_restart", on_blocking_thread},
    {"toggle_fullscreen_window", on_loop, own_window},
};
}  // namespace command_table_detail

using command_table_detail::kCommands;
inline constexpr std::size_t kCommandCount = std::size(kCommands);

// A command: its place in the table.
enum class CommandId : std::size_t {};

inline constexpr std::array<std::string_view, kCommandCount> kCommandNames = [] {
  std::array<std::string_view, kCommandCount> names;
  for (std::size_t i = 0; i < kCommandCount; ++i) names[i] = kCommands[i].name;
  return names;
}();

constexpr const CommandSpec& command_spec(CommandId id) {
  return kCommands[static_cast<std::size_t>(id)];
}
constexpr std::string_view command_name(CommandId id) { return command_spec(id).name; }

// The command of that exact name, if any: exact bytes, no allocation (the
// comparison looks at the length first).
constexpr std::optional<CommandId> find_command(std::string_view name) {
  for (std::size_t i = 0; i < kCommandCount; ++i)
    if (kCommands[i].name == name) return CommandId{i};
  return std::nullopt;
}

// A command named in code: a name that is not in the table does not compile.
struct CommandRef {
  CommandId id;
  consteval CommandRef(const char* name) : id(known(name)) {}

 private:
  static consteval CommandId known(std::string_view name) {
    const auto id = find_command(name);
    if (!id) throw "not a command of the table";
    return *id;
  }
};

namespace command_table_detail {
consteval bool well_formed() {
  for (std::size_t i = 0; i < kCommandCount; ++i) {
    const CommandSpec& c = kCommands[i];
    if (find_command(c.name) != CommandId{i}) return false;  // names are unique
    // The window lives on the main loop; a task never touches it.
    if (c.runs != Runs::on_loop && c.window != WindowRule::none) return false;
    for (const ArgSpec* a = c.args.begin(); a != c.args.end(); ++a)
      for (const ArgSpec* b = c.args.begin(); b != a; ++b)
        if (a->key == b->key) return false;  // keys are unique per command
  }
  return true;
}
static_assert(well_formed());
}  // namespace command_table_detail

}  // namespace velmorika
