#include "framework/updater/updater.h"

#include <chrono>
#include <utility>

#include "framework/http/http_status.h"
#include "framework/updater/download_verifier.h"
#include "framework/updater/minisign.h"
#include "framework/updater/update_transport.h"

namespace fw {
namespace detail {

struct UpdaterShared {
  UpdaterConfig config;
  SemVer current;
  HttpClient manifest_client;
  HttpClient download_client;
};

}  // namespace detail
namespace {

constexpr const char* kNoValidRelease = "Could not fetch a valid release JSON from the remote";

bool is_success(long status) { return status >= 200 && status <= 299; }

// The caller's request settings may already name what they accept.
HttpHeaders accept_header(const UpdaterConfig& config, const char* type) {
  if (find_header(config.http.default_headers, "Accept")) return {};
  return {{"Accept", type}};
}

Result<ReleaseManifest> fetch_release(const detail::UpdaterShared& shared, const std::string& url) {
  TRY(check_update_transport(url));
  auto response =
      TRY(shared.manifest_client.get(url, accept_header(shared.config, "application/json")));
  if (auto allowed = check_update_transport(response.url); !allowed) {
    return std::unexpected(allowed.error());
  }
  if (!is_success(response.status)) return error(kNoValidRelease);
  return parse_release_manifest(response.body, shared.config.platform_key);
}

// The download's chunks, one "progress" each: the pieces curl hands over
// gathered up to a megabyte, or for a fifth of a second on a slow link, so
// that a fast download costs the page a few dozen calls per second instead of
// thousands. Only their lengths are gathered; the bytes go to the body as they
// come.
class ChunkGatherer {
 public:
  using Emit = std::function<void(std::uint64_t length, std::optional<std::uint64_t> total)>;
  explicit ChunkGatherer(Emit emit) : emit_(std::move(emit)) {}

  void add(std::size_t piece, std::optional<std::uint64_t> total) {
    if (pending_ == 0) started_ = std::chrono::steady_clock::now();
    pending_ += piece;
    total_ = total;
    if (pending_ >= kChunkBytes || std::chrono::steady_clock::now() - started_ >= kChunkTime)
      flush();
  }

  // Tells what is gathered; at the end of the body.
  void flush() {
    if (pending_ == 0) return;
    emit_(std::exchange(pending_, 0), total_);
  }

 private:
  static constexpr std::uint64_t kChunkBytes = std::uint64_t{1} << 20;
  static constexpr std::chrono::milliseconds kChunkTime{200};
  Emit emit_;
  std::uint64_t pending_ = 0;
  std::optional<std::uint64_t> total_;
  std::chrono::steady_clock::time_point started_;
};

enum class Request { kManifest, kDownload };

HttpClientOptions request_options(const UpdaterConfig& config, Request request) {
  HttpClientOptions options = config.http;
  options.connect_timeout = config.limits.connect;
  options.stall_timeout = config.limits.stall;
  options.total_timeout = request == Request::kManifest
                              ? std::chrono::milliseconds(config.limits.manifest_total)
                              : std::chrono::milliseconds(0);
  return options;
}

std::string download_status_error(long status) {
  std::string reason = http_status_reason(status);
  if (reason.empty()) reason = "<unknown status code>";
  std::string code = std::to_string(status);
  return "`Download request failed with status: " + code + " " + reason + "`";
}

}  // namespace

const std::string& Update::current_version() const { return shared_->config.current_version; }

Result<std::string> Update::download(const DownloadChunkCallback& on_chunk,
                                     const std::function<void()>& on_finished) const {
  const std::string& url = release_.url;
  TRY(check_update_transport(url));
  // The body is kept, and its signature checked, as it arrives (see
  // DownloadVerifier).
  DownloadVerifier body(shared_->config.pubkey, release_.signature);
  ChunkGatherer chunks([&](std::uint64_t length, std::optional<std::uint64_t> total) {
    if (on_chunk) on_chunk(length, total);
  });
  auto response = shared_->download_client.get_streaming(
      url, accept_header(shared_->config, "application/octet-stream"),
      [&](const HttpResponseHead& head, std::string_view piece) {
        // An error page is not the installer: it gives no progress.
        if (!is_success(head.status)) return;
        chunks.add(piece.size(), head.content_length);
        body.add(piece, head.content_length);
      });
  // Whatever arrived is told, also when the transfer then failed.
  chunks.flush();
  if (!response) return std::unexpected(response.error());
  if (!is_success(response->status)) return error(download_status_error(response->status));
  if (auto allowed = check_update_transport(response->url); !allowed) {
    return std::unexpected(allowed.error());
  }
  if (on_finished) on_finished();
  return body.finish();
}

Status Update::install(std::span<const unsigned char> bytes) const {
  return install_update(bytes, shared_->config.install);
}

Result<Updater> Updater::build(UpdaterConfig config) {
  if (config.endpoints.empty()) return error("Updater does not have any endpoints set.");
  EndpointValues values{config.current_version, config.target, config.arch, config.bundle_type};
  for (const auto& endpoint : config.endpoints) {
    if (auto allowed = check_update_transport(fill_endpoint_placeholders(endpoint, values));
        !allowed) {
      return std::unexpected(allowed.error());
    }
  }
  auto current = TRY(SemVer::parse(config.current_version));
  auto manifest_client = TRY(HttpClient::build(request_options(config, Request::kManifest)));
  auto download_client = TRY(HttpClient::build(request_options(config, Request::kDownload)));
  auto shared = std::make_shared<const detail::UpdaterShared>(
      detail::UpdaterShared{std::move(config), std::move(current), std::move(manifest_client),
                            std::move(download_client)});
  return Updater(std::move(shared));
}

Result<std::optional<Update>> Updater::check() const {
  const UpdaterConfig& config = shared_->config;
  EndpointValues values{config.current_version, config.target, config.arch, config.bundle_type};
  std::string last_error = kNoValidRelease;
  for (const auto& endpoint : config.endpoints) {
    auto release = fetch_release(*shared_, fill_endpoint_placeholders(endpoint, values));
    if (!release) {
      last_error = release.error();
      continue;
    }
    if (!is_newer(release->version, shared_->current)) return std::optional<Update>{};
    return std::optional<Update>(Update(shared_, std::move(*release)));
  }
  return error(last_error);
}

}  // namespace fw
