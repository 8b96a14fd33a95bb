#pragma once
// The latency table the benchmarks print: a title, then per measure its
// min, median, p90 and max in milliseconds, as a Markdown table.
#include <chrono>
#include <string>
#include <vector>

namespace test_support {

using BenchClock = std::chrono::steady_clock;

double ms_since(BenchClock::time_point start);

void print_latency_header(const std::string& title);
// `decimals`: digits after the point for every figure of the row.
void print_latency_row(const std::string& what, std::vector<double> samples, int decimals);

}  // namespace test_support
