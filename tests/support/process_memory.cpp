/*
 * Scans /proc/<pid>/status for the VmRSS line and parses the number after its six-character label.
 */
#include "tests/support/process_memory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace test_support {

std::optional<long> resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    // For example, "VmRSS:    5120 kB" gives 5120: strtol skips the spaces and stops at the unit.
    if (line.starts_with("VmRSS:")) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return std::nullopt;
}

}  // namespace test_support
