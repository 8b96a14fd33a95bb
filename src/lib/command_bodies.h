#pragma once
// What each page command does once the table has read its context and
// arguments: one body per table entry, bound by name. The shell binds its
// bodies here; tests bind their own.
#include <array>
#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

#include "framework/app.h"
#include "src/lib/command_args.h"
#include "src/lib/command_table.h"

namespace velmorika {

using fw::Json;
using Reply = fw::Result<Json>;

// One call as its body sees it.
struct CommandCall {
  const fw::AppHandle& app;
  // The calling window; checked, and never null, when the entry's window
  // rule applies.
  fw::Window* window;
  CommandArgs& args;
  // Bodies that return their reply leave this to the table. A body that
  // replies itself does so at most once (not at all when the process ends
  // first).
  const fw::Responder& responder;
};

using CommandBody = std::function<void(const CommandCall&)>;

class CommandBodies {
 public:
  // Binds the body of one command: a function of the call that returns its
  // Reply, or that replies itself through the call's responder.
  template <class F>
  CommandBodies& bind(CommandRef command, F body) {
    if constexpr (std::same_as<std::invoke_result_t<F&, const CommandCall&>, void>) {
      slot(command.id) = std::move(body);
    } else {
      slot(command.id) = [body = std::move(body)](const CommandCall& call) {
        call.responder.reply(body(call));
      };
    }
    return *this;
  }

  // The bound body, or null.
  const CommandBody* find(CommandId id) const {
    const CommandBody& body = bodies_[static_cast<std::size_t>(id)];
    return body ? &body : nullptr;
  }

 private:
  CommandBody& slot(CommandId id) { return bodies_[static_cast<std::size_t>(id)]; }
  std::array<CommandBody, kCommandCount> bodies_;
};

// The shell's bodies.
const CommandBodies& shell_command_bodies();

}  // namespace velmorika
