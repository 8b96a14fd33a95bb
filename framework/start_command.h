#pragma once
// How this process was started: the executable's path as it was given to the
// system and the command-line arguments. Read once, early, so that a restart
// starts the file that is at that path then (an installed update replaces it)
// rather than the file this process was loaded from.
#include <string>
#include <vector>

#include "framework/result.h"

namespace fw {

struct StartCommand {
  std::string executable;              // absolute
  std::vector<std::string> arguments;  // argv, argv[0] included
};

// Read on the first call and kept; call it early in start-up.
const Result<StartCommand>& start_command();

// Starts the command as a new, detached process (its own session). Returns
// the error text when it could not be started.
Status spawn_detached(const StartCommand& command);

}  // namespace fw
