#pragma once
// One GET on its own curl handle; the shared work behind HttpClient.
#include <string_view>

#include "framework/http/http_client.h"

namespace fw::detail {

enum class BodyMode { kCollect, kHeadOnly };

struct TransferRequest {
  std::string_view url;
  const HttpHeaders& extra_headers;
  const HttpChunkCallback* on_chunk = nullptr;
  BodyMode body_mode = BodyMode::kCollect;
};

// Starts curl once per process; later calls return the first outcome.
Status ensure_curl_ready();

// Rejects header names and values that could split or forge a request.
Status check_header(const HttpHeader& header);

Result<HttpResponse> run_transfer(const HttpClientOptions& options, const TransferRequest& request);

}  // namespace fw::detail
