#include "src/lib/native_bridge.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace velmorika::generated {
extern const std::uint8_t bridge_script_js[];
extern const std::size_t bridge_script_js_size;
}  // namespace velmorika::generated

namespace velmorika {

std::string_view native_bridge_script() {
  return {reinterpret_cast<const char*>(generated::bridge_script_js),
          generated::bridge_script_js_size};
}

bool install_native_bridge(fw::Window& window) {
  const std::string source(native_bridge_script());
  // Every new document of the webview, its frames' included.
  return window.add_document_start_script(source, fw::ScriptFrames::all_frames).has_value();
}

}  // namespace velmorika
