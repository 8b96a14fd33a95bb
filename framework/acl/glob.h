#pragma once
// Window and webview label patterns: "*" stands for any run of characters
// (none included), "?" for exactly one; every other character stands for
// itself, so a pattern without wildcards matches only its own text.
#include <string_view>

namespace fw {

bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace fw
