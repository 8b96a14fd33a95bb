#pragma once
// The shell-open service ("plugin:shell|open"): opens a web, mail or phone
// address in the user's default application. Nothing else is opened.
#include <string>
#include <string_view>

#include "framework/app.h"

namespace fw {

// The address to hand to the desktop, serialised by the URL parser, when its
// scheme is http, https, mailto or tel; otherwise the reason it is refused.
Result<std::string> openable_url(std::string_view text);

Plugin shell_plugin();

}  // namespace fw
