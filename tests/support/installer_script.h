#pragma once
// A test installer: a shell script that records its arguments, one per line,
// in a file, and then writes a marker that it finished.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

// With kRemoveOwnFolder the script also deletes the folder it was started
// from, as a real installer cleans up after itself.
enum class InstallerCleanup { kKeepOwnFolder, kRemoveOwnFolder };

std::string recording_installer_script(const std::filesystem::path& record_file,
                                       InstallerCleanup cleanup = InstallerCleanup::kKeepOwnFolder);

// Waits (bounded) for the script's record and returns its argument lines;
// empty when the installer never ran.
std::vector<std::string> wait_for_installer_record(
    const std::filesystem::path& record_file,
    std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace test_support
