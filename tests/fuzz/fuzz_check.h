#pragma once
// A property check for the fuzz targets: a broken property aborts, which
// libFuzzer records as a crash with its input, after naming the line.
#include <cstdio>
#include <cstdlib>
#include <source_location>

namespace fuzz {

inline void require(bool condition, std::source_location where = std::source_location::current()) {
  if (condition) return;
  std::fprintf(stderr, "property broken at %s:%u\n", where.file_name(),
               static_cast<unsigned>(where.line()));
  std::abort();
}

}  // namespace fuzz
