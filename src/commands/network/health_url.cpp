#include "src/commands/network/health_url.h"

namespace velmorika {

std::optional<std::string> health_url_for_origin(std::string_view url) {
  const std::size_t separator = url.find("://");
  if (separator == std::string_view::npos || separator == 0) return std::nullopt;
  const std::size_t authority_start = separator + 3;
  const std::size_t authority_end = url.find_first_of("/?#", authority_start);
  const std::string_view prefix = url.substr(0, authority_end);
  if (prefix.size() == authority_start) return std::nullopt;  // no host
  return std::string(prefix) + "/health";
}

}  // namespace velmorika
