#pragma once
// A bare Xvfb display for tests and benchmarks that need GTK but no window
// manager: started on a display number it picks itself, ended by pid when
// this object goes or, failing that, when the test process ends.
#include <sys/types.h>

#include <string>

namespace test_support {

class PrivateXvfb {
 public:
  PrivateXvfb();  // throws std::runtime_error when Xvfb does not come up
  ~PrivateXvfb();
  PrivateXvfb(const PrivateXvfb&) = delete;
  PrivateXvfb& operator=(const PrivateXvfb&) = delete;

  // ":<n>", the value for DISPLAY.
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace test_support
