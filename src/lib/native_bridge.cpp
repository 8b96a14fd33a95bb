#include "src/lib/native_bridge.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/gtk/webview_window.h"
#include "framework/panic.h"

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
  auto* webview_window = dynamic_cast<fw::GtkWebviewWindow*>(&window);
  if (!webview_window || webview_window->destroyed()) return false;
  WebKitUserContentManager* manager = webview_window->content_manager();
  if (!manager) fw::panic("failed to get the content manager of the main window");
  const std::string source(native_bridge_script());
  // Every new document of the webview, its frames' included.
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  if (!script) fw::panic("failed to register the document bridge script");
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  return true;
}

}  // namespace velmorika
