/*
 * Answers the page's application commands from the app's config and the framework's own constants.
 */
#include "framework/ipc/app_command_set.h"

#include "framework/app.h"

namespace fw {

// call.app is dereferenced first, so it must be set. Unknown commands return false without
// replying; a known command resolves once and returns true.
bool handle_app_command(Invoke& call, std::string_view command) {
  const Config& config = call.app->config();
  if (command == "version") {
    call.responder.resolve(Json(config.version));
  } else if (command == "name") {
    call.responder.resolve(Json(config.product_name));
  } else if (command == "identifier") {
    call.responder.resolve(Json(config.identifier));
  } else if (command == "framework_version") {
    call.responder.resolve(Json(std::string(framework_version)));
  } else if (command == "supports_multiple_windows") {
    call.responder.resolve(Json(true));
  } else if (command == "bundle_type") {
    const auto& kind = config.bundle.bundle_type;
    // An empty bundle type reaches the page as null, not as an empty string.
    call.responder.resolve(kind.empty() ? Json(nullptr) : Json(kind));
  } else {
    return false;
  }
  return true;
}

}  // namespace fw
