/*
 * Implements LoopPause on the steady clock. It pauses by iterating the default main context with
 * no done test, so each pause lasts the full duration.
 */
#include "framework/print/loop_pause.h"

#include "framework/loop_wait.h"

namespace fw {
namespace {

class MainLoopPause final : public LoopPause {
 public:
  std::chrono::steady_clock::time_point now() const override {
    return std::chrono::steady_clock::now();
  }

  void pause(std::chrono::milliseconds duration) override {
    iterate_main_context_until(duration, {});
  }
};

}  // namespace

std::shared_ptr<LoopPause> make_main_loop_pause() { return std::make_shared<MainLoopPause>(); }

}  // namespace fw
