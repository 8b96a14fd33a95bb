#pragma once
// Resident memory of processes, read from /proc, for the long-running tests
// that check the shell does not grow.
#include <sys/types.h>

#include <optional>
#include <string_view>
#include <vector>

namespace test_support {

// VmRSS of the process in KiB; nothing when it is gone.
std::optional<long> resident_kib(pid_t pid);

}  // namespace test_support
