/*
 * Serves a release manifest and an installer over loopback HTTP, with every setting kept under one
 * mutex so tests can change them while requests run. Requests reach respond() through the
 * HttpServer callback, which builds each reply from the settings current at that moment. offer()
 * replaces the manifest and the installer together under the lock.
 */
#include "tests/support/update_server.h"

#include <nlohmann/json.hpp>

namespace test_support {

UpdateServer::UpdateServer()
    : http_([this](const ServerRequest& request) { return respond(request); }) {}

void UpdateServer::offer(const OfferedRelease& release, std::string installer) {
  // The Windows entry is a fixed placeholder; only the Linux entry points at this server's
  // download URL and carries the release signature. Absent notes become JSON null.
  nlohmann::ordered_json manifest = {
      {"version", release.version},
      {"notes", release.notes ? nlohmann::ordered_json(*release.notes) : nullptr},
      {"pub_date", "2026-12-01T10:00:00Z"},
      {"platforms",
       {{"windows-x86_64", {{"url", "https://example.invalid/setup.exe"}, {"signature", "x"}}},
        {"linux-x86_64", {{"url", download_url()}, {"signature", release.signature_base64}}}}}};
  std::lock_guard lock(mutex_);
  manifest_json_ = manifest.dump();
  // The installer is held in a shared pointer, so a response already holding the old body keeps it
  // alive when offer() replaces it.
  installer_ = std::make_shared<const std::string>(std::move(installer));
}

void UpdateServer::set_manifest_json(std::string json) {
  std::lock_guard lock(mutex_);
  manifest_json_ = std::move(json);
}

void UpdateServer::set_manifest_status(int status, std::string reason) {
  std::lock_guard lock(mutex_);
  manifest_status_ = status;
  manifest_reason_ = std::move(reason);
}

void UpdateServer::set_download_status(int status, std::string reason) {
  std::lock_guard lock(mutex_);
  download_status_ = status;
  download_reason_ = std::move(reason);
}

void UpdateServer::set_download_framing(BodyFraming framing, std::size_t chunk_size) {
  std::lock_guard lock(mutex_);
  framing_ = framing;
  chunk_size_ = chunk_size;
}

void UpdateServer::hang_manifest() {
  std::lock_guard lock(mutex_);
  manifest_hangs_ = true;
}

void UpdateServer::trickle_manifest(std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  manifest_trickle_ = delay;
}

void UpdateServer::stall_download_after(std::size_t bytes) {
  std::lock_guard lock(mutex_);
  download_stall_ = bytes;
}

ServerResponse UpdateServer::respond(const ServerRequest& request) {
  std::lock_guard lock(mutex_);
  // The query is dropped before matching, so "/latest.json?x=1" is served as "/latest.json".
  std::string path = request.target.substr(0, request.target.find('?'));
  if (path == "/latest.json") {
    // Precedence for the manifest: hanging, then trickling, then an error status, then the stored
    // JSON.
    if (manifest_hangs_) return ServerResponse::hang();
    if (manifest_trickle_) {
      // Far more bytes than any bound lets through, one at a time.
      ServerResponse r = ServerResponse::text(std::string(1'000'000, ' '));
      r.chunk_size = 1;
      r.chunk_delay = *manifest_trickle_;
      return r;
    }
    if (manifest_status_ != 200)
      return ServerResponse::text("nope", manifest_status_, manifest_reason_);
    ServerResponse r = ServerResponse::text(manifest_json_);
    r.headers.emplace_back("Content-Type", "application/json");
    return r;
  }
  if (path == "/download/installer") {
    if (download_status_ != 200) {
      return ServerResponse::text("missing", download_status_, download_reason_);
    }
    ServerResponse r;
    r.shared_body = installer_;
    r.headers.emplace_back("Content-Type", "application/octet-stream");
    r.framing = framing_;
    r.chunk_size = chunk_size_;
    // The framing, chunk size and stall settings apply only to the installer download, never to
    // the manifest.
    r.stall_after_bytes = download_stall_;
    return r;
  }
  return ServerResponse::text("not here", 404, "Not Found");
}

}  // namespace test_support
