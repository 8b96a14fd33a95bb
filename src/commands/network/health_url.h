#pragma once
// The health endpoint of a POS origin.
#include <optional>
#include <string>
#include <string_view>

namespace velmorika {

// The URL with its path set to "/health" and without query or fragment;
// scheme, user information, host and port are kept. For a normalised origin
// that is the origin followed by "/health". None when `url` is not a URL.
std::optional<std::string> health_url_for_origin(std::string_view url);

}  // namespace velmorika
