#include "src/lib/setup.h"

#include "framework/panic.h"
#include "src/lib/main_window.h"

namespace velmorika {

fw::Status setup_app(const fw::AppHandle& app) {
  auto window = main_window(*app);
  if (!window) fw::panic("main window should exist");
  return {};
}

}  // namespace velmorika
