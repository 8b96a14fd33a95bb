#pragma once
// The native side of a page call, after the relay has delivered it: the
// invoke-key check, the access check, then the framework's command sets
// ("plugin:<group>|<command>") or the application's command handler, and
// exactly one reply. Runs on the main thread.
#include <memory>
#include <string>
#include <string_view>

#include "framework/acl/access_check.h"
#include "framework/app.h"
#include "framework/invoke.h"
#include "framework/ipc/page_message.h"

namespace fw {

// Managed state the application registers: the remote origin in force, for
// the access list's dynamic-origin entries.
struct RemoteOriginSource {
  OriginProvider origin;
};

// "Command <name> not found"
std::string not_found_message(std::string_view command);

// Judges and dispatches one call. A call without the run's key is dropped:
// the responder is never used. One with the key that could not be read is
// answered with why (after the access check, when its command is known).
void dispatch_page_call(const AppHandle& app, std::shared_ptr<Window> window,
                        std::string webview_label, PageMessage message, Responder responder,
                        std::string_view run_key);

}  // namespace fw
