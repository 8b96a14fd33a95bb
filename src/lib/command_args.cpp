/*
 * Reads a command's arguments into value slots in the order its spec lists them, and later looks
 * them up by key and expected type. Reading stops at the first error any reader returns. A lookup
 * with a key not in the spec, or with the wrong type, panics.
 */
#include "src/lib/command_args.h"

#include "framework/ipc/args.h"
#include "framework/panic.h"

namespace velmorika {

template <class T>
T& CommandArgs::value(std::string_view key) {
  std::size_t i = 0;
  for (const ArgSpec& arg : spec_->args) {
    if (arg.key == key) {
      // Slots are indexed like spec_->args, so the position of the matching key picks the slot. A
      // type mismatch breaks out to the panic instead of searching further.
      if (T* found = std::get_if<T>(&values_[i])) return *found;
      break;
    }
    ++i;
  }
  fw::panic("command " + std::string(spec_->name) + " has no argument " + std::string(key) +
            " of that kind");
}

std::string& CommandArgs::text(std::string_view key) { return value<std::string>(key); }
std::optional<std::string>& CommandArgs::optional_text(std::string_view key) {
  return value<std::optional<std::string>>(key);
}
std::optional<double> CommandArgs::number(std::string_view key) {
  return value<std::optional<double>>(key);
}
bool CommandArgs::flag(std::string_view key) { return value<bool>(key); }

fw::Result<CommandArgs> read_command_args(const CommandSpec& spec, const fw::InvokeBody& body) {
  CommandArgs args(spec);
  std::size_t i = 0;
  for (const ArgSpec& arg : spec.args) {
    auto& slot = args.values_[i++];
    switch (arg.kind) {
      case ArgKind::required_text:
        slot = TRY(fw::read_required_text(body, spec.name, arg.key));
        break;
      case ArgKind::optional_text:
        slot = TRY(fw::read_optional_text(body, spec.name, arg.key));
        break;
      case ArgKind::optional_number:
        slot = TRY(fw::read_optional_number(body, spec.name, arg.key));
        break;
      case ArgKind::required_bool:
        slot = TRY(fw::read_required_bool(body, spec.name, arg.key));
        break;
    }
  }
  return args;
}

}  // namespace velmorika
