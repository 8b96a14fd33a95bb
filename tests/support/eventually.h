#pragma once
// Waiting in a test on a real condition: polled every 50 ms, with a bound
// generous enough for a machine running the whole suite in parallel (a slow
// machine is no reason to fail; only a condition that never comes is).
#include <chrono>
#include <functional>

namespace test_support {

inline constexpr std::chrono::seconds kEventuallyTimeout{30};

// True once `condition` holds; false when `timeout` has passed without it.
bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = kEventuallyTimeout);

}  // namespace test_support
