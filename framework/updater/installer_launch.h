#pragma once
// Writing out a verified installer and starting it detached from this process.
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "framework/result.h"

namespace fw {

struct InstallSettings {
  std::vector<std::string> installer_args;
  // The folder under which a private folder for each installer is made:
  // the application's own (never $TMPDIR or /tmp, which hardened systems
  // mount noexec). Created, mode 0700, when missing; refused unless it is a
  // real folder of this user that nobody else may write to.
  std::filesystem::path install_root;
  // Ends the process once the installer runs; tests put a recorder here.
  std::function<void(int exit_code)> end_process;
};

// Unpacks a ZIP first; otherwise the bytes must be an executable file (ELF or
// a "#!" script). Returns only when the installer could not be started, or
// after end_process returns (tests).
Status install_update(std::span<const unsigned char> bytes, const InstallSettings& settings);

// Starts `program` with `args` in its own session, fully detached (double
// fork), and reports whether the exec succeeded.
Status spawn_detached(const std::filesystem::path& program, const std::vector<std::string>& args);

}  // namespace fw
