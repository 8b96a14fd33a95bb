#pragma once
// Builds the application context on its own thread with an 8 MiB stack,
// whatever the main thread's stack is.
#include <functional>

#include "framework/assets.h"
#include "framework/context.h"

namespace velmorika {

using ContextBuilder = std::function<fw::Context(fw::BrotliAssets::Map)>;

inline constexpr std::size_t context_thread_stack = 8 * 1024 * 1024;

// Runs the builder on the context thread and waits for it. A thread that
// cannot be started, or a builder that fails, ends the process with exit
// code 101 after one line on stderr.
fw::Context create_context_on_thread(const ContextBuilder& builder, fw::BrotliAssets::Map assets);

}  // namespace velmorika
