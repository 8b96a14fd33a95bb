#pragma once
// A loopback update endpoint for tests: serves a release manifest and the
// installer it points at, both changeable while the server runs.
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "tests/support/http_server.h"

namespace test_support {

struct OfferedRelease {
  std::string version;
  std::optional<std::string> notes;
  std::string signature_base64;  // goes into the manifest
};

class UpdateServer {
 public:
  UpdateServer();

  // The manifest offers `release` for linux-x86_64, downloading `installer`.
  void offer(const OfferedRelease& release, std::string installer);
  void set_manifest_json(std::string json);
  void set_manifest_status(int status, std::string reason);
  void set_download_status(int status, std::string reason);
  void set_download_framing(BodyFraming framing, std::size_t chunk_size = 64 * 1024);
  // How a stalled server behaves: the manifest request is read and never
  // answered, or its body trickles one byte per `delay` without end; the
  // download sends its head and `bytes` of the installer, then nothing.
  void hang_manifest();
  void trickle_manifest(std::chrono::milliseconds delay);
  void stall_download_after(std::size_t bytes);

  std::string manifest_url() const { return http_.url("/latest.json"); }
  std::string download_url() const { return http_.url("/download/installer"); }
  HttpServer& http() { return http_; }

 private:
  ServerResponse respond(const ServerRequest& request);

  mutable std::mutex mutex_;
  std::string manifest_json_ = R"({"version":"0.0.1","url":"x","signature":"x"})";
  int manifest_status_ = 200;
  std::string manifest_reason_ = "OK";
  std::shared_ptr<const std::string> installer_ = std::make_shared<const std::string>();
  int download_status_ = 200;
  std::string download_reason_ = "OK";
  BodyFraming framing_ = BodyFraming::kContentLength;
  std::size_t chunk_size_ = 64 * 1024;
  bool manifest_hangs_ = false;
  std::optional<std::chrono::milliseconds> manifest_trickle_;
  std::optional<std::size_t> download_stall_;
  HttpServer http_;  // last: it calls respond() until destroyed first
};

}  // namespace test_support
