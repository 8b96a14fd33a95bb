/*
 * Serves the shell plugin's "open" command: handle reads the required "path" text, openable_url
 * checks it and launch_default hands the result to the desktop's default application through GIO.
 * Each step's failure rejects the call with its error text, and success resolves it with null.
 */
#include "framework/shell/shell_plugin.h"

#include <gio/gio.h>

#include <array>

#include "framework/gobject_ptr.h"
#include "framework/ipc/args.h"
#include "framework/url/url.h"

namespace fw {
namespace {

constexpr std::array<std::string_view, 4> kOpenableSchemes = {"http", "https", "mailto", "tel"};

Status launch_default(const std::string& uri) {
  GErrorHolder error;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error.out))
    return fw::error("failed to open " + uri + ": " + error.message());
  return {};
}

// Returns false only for commands other than "open"; every "open" call is answered, resolved or
// rejected, and reports true.
bool handle(Invoke& call, std::string_view command) {
  if (command != "open") return false;
  auto path = read_required_text(call.body, call.command, "path");
  if (!path) {
    call.responder.reject(path.error());
    return true;
  }
  auto url = openable_url(*path);
  if (!url) {
    call.responder.reject(url.error());
    return true;
  }
  auto opened = launch_default(*url);
  if (!opened) {
    call.responder.reject(opened.error());
    return true;
  }
  call.responder.resolve(nullptr);
  return true;
}

}  // namespace

Result<std::string> openable_url(std::string_view text) {
  auto url = Url::parse(text);
  if (!url) return error("cannot open \"" + std::string(text) + "\": not a valid URL");
  const std::string scheme = url->scheme();
  // The scheme must equal an entry exactly, so "ftp" or "file" is refused; what is returned is the
  // parser's href, not the text as given.
  for (auto allowed : kOpenableSchemes)
    if (scheme == allowed) return url->href();
  return error("cannot open a " + scheme +
               ": URL; only http, https, mailto and tel URLs may be opened");
}

Plugin shell_plugin() { return Plugin{"shell", nullptr, handle}; }

}  // namespace fw
