#pragma once
// A call's arguments, read in the order of its table entry; the first that
// fails stops the reading, and the body does not run.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "framework/invoke.h"
#include "src/lib/command_table.h"

namespace velmorika {

class CommandArgs {
 public:
  // The values, by the keys of the command's entry. A key the entry does not
  // declare, or of another kind, is a programming error (a panic).
  std::string& text(std::string_view key);
  std::optional<std::string>& optional_text(std::string_view key);
  std::optional<double> number(std::string_view key);
  bool flag(std::string_view key);

 private:
  using Value = std::variant<std::monostate, std::string, std::optional<std::string>,
                             std::optional<double>, bool>;
  explicit CommandArgs(const CommandSpec& spec) : spec_(&spec) {}
  template <class T>
  T& value(std::string_view key);

  const CommandSpec* spec_;
  std::array<Value, ArgList::kMax> values_;

  friend fw::Result<CommandArgs> read_command_args(const CommandSpec& spec,
                                                   const fw::InvokeBody& body);
};

fw::Result<CommandArgs> read_command_args(const CommandSpec& spec, const fw::InvokeBody& body);

}  // namespace velmorika
