#include "framework/http/http_types.h"

#include <algorithm>
#include <cctype>

namespace fw {

// Scans in order and returns a copy of the first match's value. Names of different lengths never
// compare equal, so "Content" does not match "Content-Type".
std::optional<std::string> find_header(const HttpHeaders& headers, std::string_view name) {
  const auto same_name = [name](const HttpHeader& header) {
    return std::ranges::equal(header.name, name, [](unsigned char a, unsigned char b) {
      return std::tolower(a) == std::tolower(b);
    });
  };
  const auto it = std::ranges::find_if(headers, same_name);
  if (it == headers.end()) return std::nullopt;
  return it->value;
}

}  // namespace fw
