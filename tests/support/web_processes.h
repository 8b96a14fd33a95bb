#pragma once
// The WebKit web (content) processes a shell process has started, found in
// /proc among its descendants (the sandbox puts launchers in between).
#include <sys/types.h>

#include <string>
#include <vector>

namespace test_support {

std::vector<pid_t> web_processes_of(pid_t shell);

// The namespace a process lives in ("mnt", "user", "pid", "net"), as
// /proc/<pid>/ns/<kind> names it ("mnt:[4026531841]"); empty when unreadable.
std::string namespace_of(pid_t pid, const std::string& kind);

}  // namespace test_support
