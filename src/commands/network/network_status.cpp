/*
 * Names each NetworkStatus with the word the page receives.
 */
#include "src/commands/network/network_status.h"

namespace velmorika {

std::string_view network_status_text(NetworkStatus status) {
  switch (status) {
    case NetworkStatus::kOnline:
      return "online";
    case NetworkStatus::kDegraded:
      return "degraded";
    case NetworkStatus::kOffline:
      return "offline";
  }
  // A value outside the three enumerators reads as offline.
  return "offline";
}

}  // namespace velmorika
