#pragma once
// A bound on automatic reloads: at most `limit` within any `window` of time,
// so a page that takes its web process down every time it loads cannot keep
// the till in a crash-and-reload loop.
#include <chrono>
#include <cstddef>
#include <deque>

namespace velmorika {

class ReloadBudget {
 public:
  using Clock = std::chrono::steady_clock;

  ReloadBudget(std::size_t limit, Clock::duration window) : limit_(limit), window_(window) {}

  // Whether one more reload at `now` stays within the bound; a reload that
  // does is counted.
  bool take(Clock::time_point now);

 private:
  std::size_t limit_;
  Clock::duration window_;
  std::deque<Clock::time_point> taken_;
};

}  // namespace velmorika
