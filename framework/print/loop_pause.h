#pragma once
// Waiting on the event-loop thread without freezing it: a print job pauses
// while the document loads and while it polls for the engine's report, and
// window events and page calls must go on being served meanwhile.
#include <chrono>
#include <memory>

namespace fw {

class LoopPause {
 public:
  virtual ~LoopPause() = default;
  virtual std::chrono::steady_clock::time_point now() const = 0;
  // Returns after the duration; events keep being dispatched until then.
  virtual void pause(std::chrono::milliseconds duration) = 0;
};

// Pauses by iterating the GLib default main context (a nested loop with its
// own timer). Use only on the thread that owns that context.
std::shared_ptr<LoopPause> make_main_loop_pause();

}  // namespace fw
