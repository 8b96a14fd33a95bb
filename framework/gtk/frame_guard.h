#pragma once
// What a frame of another origin than the top document may not do to the
// window that shows it, as current browsers refuse it too:
// - take the top document away without a user's click in it (a top-level
//   navigation started by script), and
// - lock the page behind dialogs (alert, confirm, prompt, print).
// The engine refuses such a navigation only towards another site; frames of
// another origin on the same site (another port, another subdomain) are
// held here by the engine's own iframe sandbox, given to every iframe of
// another origin that a top-origin document embeds, with every freedom but
// top navigation without a click and modal dialogs. Their dialogs are also
// replaced, before any of their own script runs, by quiet ones.
#include <webkit2/webkit2.h>

#include <string_view>

namespace fw {

void install_frame_guard(WebKitUserContentManager* manager);

// The two scripts, for tests that inspect them.
std::string_view quiet_dialogs_script();
std::string_view frame_sandbox_script();

}  // namespace fw
