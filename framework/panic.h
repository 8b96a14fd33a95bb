#pragma once
// A broken invariant. On the main thread the framework turns it into the
// fatal exit (message on stderr, exit code 101); on a runtime task it ends
// that task only. Never let it cross a GTK callback: the framework's
// trampolines catch it.
#include <stdexcept>
#include <string>

namespace fw {

class Panic : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] void panic(const std::string& message);

// Writes the message and ends the process at once with exit code 101,
// without unwinding.
[[noreturn]] void fatal_exit(const std::string& message);

// Runs fn; a Panic (or any other exception) becomes fatal_exit. For code that
// runs on the main thread.
template <class F>
auto fatal_on_panic(F&& fn) -> decltype(fn()) {
  try {
    return fn();
  } catch (const std::exception& e) {
    fatal_exit(e.what());
  }
}

}  // namespace fw
