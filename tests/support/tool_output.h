#pragma once
// What a shell command line writes to its standard output (pdfinfo,
// pdftotext, ...); "" when it cannot be started.
#include <string>

namespace test_support {

std::string tool_output(const std::string& command_line);

}  // namespace test_support
