/*
 * Polls a condition at 50 ms intervals against a steady-clock deadline.
 */
#include "tests/support/eventually.h"

#include <thread>

namespace test_support {

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The condition is tested before the deadline, so even a zero timeout evaluates it once.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace test_support
