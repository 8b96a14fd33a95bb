#pragma once
// The update service: checks the release manifest, downloads and verifies an
// offered update, and hands it to its installer.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "framework/http/http_client.h"
#include "framework/result.h"
#include "framework/updater/installer_launch.h"
#include "framework/updater/release_manifest.h"

namespace fw {

// Bounds on every update request, so that a server that accepts and then
// never answers (a dead uplink, a captive portal, a hung proxy) fails the
// check or the download like any other transfer error.
struct UpdateRequestLimits {
  // Name lookup, TCP and TLS on a slow uplink.
  std::chrono::seconds connect{30};
  // No bytes at all for this long: a lossy link may pause for seconds
  // between retransmissions, a dead one for ever.
  std::chrono::seconds stall{30};
  // The whole manifest request: a few kilobytes, so even a crawling server
  // that never quite stalls is given up on. The download has no such bound,
  // as a large installer on a slow link may rightly take long.
  std::chrono::seconds manifest_total{60};
};

struct UpdaterConfig {
  std::vector<std::string> endpoints;  // manifest URLs, tried in order
  std::string pubkey;                  // Base64 of the minisign public-key file
  std::string current_version;         // semantic version of the running build
  std::string platform_key = "linux-x86_64";
  std::string target = "linux";
  std::string arch = "x86_64";
  std::string bundle_type;
  InstallSettings install;
  // Request settings; the limits below replace their time-outs.
  HttpClientOptions http;
  UpdateRequestLimits limits;
};

// Called once per received chunk of the download: its length and the
// announced total (from Content-Length), before the chunk is kept.
using DownloadChunkCallback =
    std::function<void(std::uint64_t chunk_length, std::optional<std::uint64_t> total)>;

namespace detail {
struct UpdaterShared;
}

// One offered update, as the check found it; carries what download and
// install need.
class Update {
 public:
  const std::string& version() const { return release_.version_text; }
  const std::optional<std::string>& notes() const { return release_.notes; }
  const std::optional<std::string>& pub_date() const { return release_.pub_date; }
  const std::string& download_url() const { return release_.url; }
  const std::string& current_version() const;

  // Streams the installer into memory, then verifies its signature with the
  // configured key; returns the verified bytes.
  Result<std::string> download(const DownloadChunkCallback& on_chunk,
                               const std::function<void()>& on_finished) const;

  // Writes out and starts the installer, then ends the process. Returns only
  // on failure (or when a test's end_process returns).
  Status install(std::span<const unsigned char> bytes) const;

 private:
  friend class Updater;
  Update(std::shared_ptr<const detail::UpdaterShared> shared, ReleaseManifest release)
      : shared_(std::move(shared)), release_(std::move(release)) {}

  std::shared_ptr<const detail::UpdaterShared> shared_;
  ReleaseManifest release_;
};

class Updater {
 public:
  static Result<Updater> build(UpdaterConfig config);

  // An update when the manifest offers a version newer than the running one.
  Result<std::optional<Update>> check() const;

 private:
  explicit Updater(std::shared_ptr<const detail::UpdaterShared> shared)
      : shared_(std::move(shared)) {}

  std::shared_ptr<const detail::UpdaterShared> shared_;
};

}  // namespace fw
