/*
 * Builds the text of a shell-script installer that records its arguments one per line, and polls
 * for that record. The script writes to a ".part" file and then renames it into place, so the
 * waiting side sees the record only once it is whole, with "ran" as its last line.
 */
#include "tests/support/installer_script.h"

#include <fstream>
#include <thread>

namespace test_support {

std::string recording_installer_script(const std::filesystem::path& record_file,
                                       InstallerCleanup cleanup) {
  std::string tmp = record_file.string() + ".part";
  // The folder is removed before anything is recorded, so the record file must lie outside it.
  std::string remove =
      cleanup == InstallerCleanup::kRemoveOwnFolder ? "rm -rf \"$(dirname \"$0\")\"\n" : "";
  std::string record = record_file.string();
  return "#!/bin/sh\n" + remove + "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + tmp +
         "'\necho ran >> '" + tmp + "'\nmv '" + tmp + "' '" + record + "'\n";
}

std::vector<std::string> wait_for_installer_record(const std::filesystem::path& record_file,
                                                   std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!std::filesystem::exists(record_file)) {
    // Polls every 20 ms and gives an empty result if the deadline passes first.
    if (std::chrono::steady_clock::now() > deadline) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::vector<std::string> lines;
  std::ifstream in(record_file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace test_support
