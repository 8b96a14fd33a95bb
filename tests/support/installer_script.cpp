#include "tests/support/installer_script.h"

#include <fstream>
#include <thread>

namespace test_support {

std::string recording_installer_script(const std::filesystem::path& record_file) {
  std::string tmp = record_file.string() + ".part";
  return "#!/bin/sh\n"
         "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
         tmp +
         "'\n"
         "echo ran >> '" +
         tmp +
         "'\n"
         "mv '" +
         tmp + "' '" + record_file.string() + "'\n";
}

std::vector<std::string> wait_for_installer_record(const std::filesystem::path& record_file,
                                                   std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!std::filesystem::exists(record_file)) {
    if (std::chrono::steady_clock::now() > deadline) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::vector<std::string> lines;
  std::ifstream in(record_file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace test_support
