#pragma once
// The framework's page-side scripts: the core script in the page's own world
// (the invoke API, the drag regions) and the relay in a private world that
// carries calls to the native side and replies back.
#include <string>
#include <string_view>

namespace fw {

// The private script world of the relay and its message handler.
inline constexpr const char* kRelayWorld = "shell-ipc-relay";
inline constexpr const char* kRelayHandler = "shellIpc";

// The core script with the run's invoke key embedded as a JSON string.
std::string core_script(std::string_view invoke_key);

std::string_view relay_script();

// A fresh random key for this run: 32 hexadecimal digits.
std::string make_invoke_key();

// The key of this process, made on first use.
const std::string& run_invoke_key();

}  // namespace fw
