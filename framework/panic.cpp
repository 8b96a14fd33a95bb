/*
 * Raises a Panic or ends the process at once.
 */
#include "framework/panic.h"

#include <unistd.h>

#include <cstdio>

namespace fw {

void panic(const std::string& message) { throw Panic(message); }

void fatal_exit(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  // _exit skips stdio flushing, so stderr is flushed first.
  std::fflush(stderr);
  _exit(101);
}

}  // namespace fw
