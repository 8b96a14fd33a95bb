#pragma once
// Whether the POS service can be reached, as the page is told it.
#include <string_view>

namespace velmorika {

enum class NetworkStatus {
  kOnline,    // the health URL answered 2xx
  kDegraded,  // it answered with any other status code
  kOffline,   // no client, or the request failed
};

// "online", "degraded" or "offline".
std::string_view network_status_text(NetworkStatus status);

}  // namespace velmorika
