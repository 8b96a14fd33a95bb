#pragma once
// One page call as the relay hands it over: the calling frame's URL, a line
// break, then the page's JSON {"key","cmd", "args" | "bytes" (Base64)}. Any
// frame can post such text, so it is read in one pass that never recurses,
// stops at a wrong key, and builds nothing nested deeper than a bound.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "framework/invoke.h"

namespace fw {

// Far above any real call: the shell's own arguments are flat.
inline constexpr std::size_t kMaxArgsDepth = 256;

struct PageMessage {
  std::string key;
  std::string command;
  InvokeBody body;
  std::string url;  // read by the relay from the calling frame, not by the page
  // Why a message with the key could not be read as a call (the command may
  // then be empty): it is answered with this text and runs nothing.
  std::optional<std::string> unreadable;
};

// The call, or nothing when the text carries no "key" equal to `run_key`:
// no call of this run, which gets no reply at all.
std::optional<PageMessage> read_page_message(std::string_view text, std::string_view run_key);

// Whether `given` is the run's key; compared in constant time.
bool is_run_key(std::string_view given, std::string_view run_key);

}  // namespace fw
