/*
 * Runs the command through popen's shell and appends its standard output, up to 4096 bytes per
 * read, until end of file.
 */
#include "tests/support/tool_output.h"

#include <array>
#include <cstdio>

namespace test_support {

std::string tool_output(const std::string& command_line) {
  std::string out;
  std::array<char, 4096> buffer;
  FILE* pipe = popen(command_line.c_str(), "r");
  if (!pipe) return out;
  while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
  pclose(pipe);
  return out;
}

}  // namespace test_support
