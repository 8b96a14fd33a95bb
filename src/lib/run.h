#pragma once
// The process's start-up routine: registers the services, the managed state,
// the setup step and the command handler, builds the application context on
// its own thread, then gives the main thread to the event loop.
#include "src/lib/context_thread.h"

namespace velmorika {

[[noreturn]] void run();

// The same with another context builder (tests of the fatal paths).
[[noreturn]] void run_with(const ContextBuilder& builder);

}  // namespace velmorika
