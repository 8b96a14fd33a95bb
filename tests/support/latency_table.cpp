/*
 * Prints benchmark latencies as Markdown table rows, taking order statistics from each sorted
 * sample set.
 */
#include "tests/support/latency_table.h"

#include <algorithm>
#include <cstdio>

namespace test_support {

double ms_since(BenchClock::time_point start) {
  return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

void print_latency_header(const std::string& title) {
  std::printf("%s\n\n", title.c_str());
  std::printf("| %-34s | %8s | %8s | %8s | %8s |\n", "measure", "min", "median", "p90", "max");
  // The dash runs are the column widths plus the two padding spaces: 34+2 and 8+2.
  const std::string figure(10, '-');
  std::printf("|%s|%s|%s|%s|%s|\n", std::string(36, '-').c_str(), figure.c_str(), figure.c_str(),
              figure.c_str(), figure.c_str());
}

void print_latency_row(const std::string& what, std::vector<double> samples, int decimals) {
  if (samples.empty()) {
    std::printf("| %-34s | %8s | %8s | %8s | %8s |\n", what.c_str(), "-", "-", "-", "-");
    return;
  }
  std::sort(samples.begin(), samples.end());
  // Picks the sample at floor(q*(n-1)); with 10 samples the median is index 4 and p90 is index 8
  // (the floor of 8.1).
  const auto at = [&](double q) {
    return samples[static_cast<std::size_t>(q * (samples.size() - 1))];
  };
  std::printf("| %-34s | %8.*f | %8.*f | %8.*f | %8.*f |\n", what.c_str(), decimals,
              samples.front(), decimals, at(0.5), decimals, at(0.9), decimals, samples.back());
}

}  // namespace test_support
