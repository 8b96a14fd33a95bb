#include "src/commands/network/probe_network.h"

namespace velmorika {

NetworkStatus probe_network(const AppConfig& config) {
  const std::optional<fw::HttpClient>& client = config.http_client();
  if (!client) return NetworkStatus::kOffline;
  const std::string url = config.health_url();
  // Only the final status matters; the body is never read.
  const fw::Result<fw::HttpResponseHead> response = client->get_head_only(url);
  if (!response) return NetworkStatus::kOffline;
  const bool success = response->status >= 200 && response->status <= 299;
  return success ? NetworkStatus::kOnline : NetworkStatus::kDegraded;
}

}  // namespace velmorika
