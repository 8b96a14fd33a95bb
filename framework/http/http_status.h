#pragma once
// Standard reason phrases, for messages that must not depend on what a
// server chose to write after its status code.
#include <string>

namespace fw {

// "Not Found" for 404; empty for a code without a registered phrase.
std::string http_status_reason(long status);

// The code and its standard phrase, e.g. "404 Not Found"; only the code when
// the phrase is unknown.
std::string http_status_text(long status);

}  // namespace fw
