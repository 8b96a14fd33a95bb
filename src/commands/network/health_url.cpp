#include "src/commands/network/health_url.h"

#include "framework/url/url.h"

namespace velmorika {

std::optional<std::string> health_url_for_origin(std::string_view url) {
  std::optional<fw::Url> parsed = fw::Url::parse(url);
  if (!parsed) return std::nullopt;
  parsed->set_pathname("/health");
  parsed->set_search("");
  parsed->set_hash("");
  return parsed->href();
}

}  // namespace velmorika
