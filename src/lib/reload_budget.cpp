/*
 * Counts reloads over a sliding window: times that have expired leave the front of the queue, then
 * a new reload is counted only while the count is below the limit.
 */
#include "src/lib/reload_budget.h"

namespace velmorika {

bool ReloadBudget::take(Clock::time_point now) {
  while (!taken_.empty() && now - taken_.front() >= window_) taken_.pop_front();
  if (taken_.size() >= limit_) return false;
  taken_.push_back(now);
  return true;
}

}  // namespace velmorika
