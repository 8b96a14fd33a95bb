// Throughput of downloading a large signed update from a loopback server,
// progress events included, against `curl` fetching the same file; and the
// process's peak memory while it runs.
//
// curl is timed twice: as a whole process (start-up included) and by its own
// clock (from the start of its transfer, connecting included, to the last
// byte), which is measured the way the updater is.
//
//   update_download_bench [size in MiB, default 64] [rounds, default 3]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "framework/http/http_client.h"
#include "framework/updater/minisign.h"
#include "framework/updater/updater.h"
#include "src/commands/updater/update_event.h"
#include "tests/support/minisign_keys.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_output.h"
#include "tests/support/update_server.h"

namespace {

using Clock = std::chrono::steady_clock;

// Resident-set figures of this process, in KiB, from /proc/self/status.
long status_kib(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size());
  }
  return -1;
}

void reset_peak_rss() {
  // Writing 5 to clear_refs resets VmHWM to the current RSS (Linux >= 4.0).
  std::ofstream("/proc/self/clear_refs") << "5";
}

double mib_per_s(std::size_t bytes, Clock::duration d) {
  return bytes / (1024.0 * 1024.0) / std::chrono::duration<double>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
  int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  std::size_t size = mib * 1024 * 1024;

  test_support::TempDir dir;
  test_support::MinisignKeys keys(dir.path());
  std::string installer(size, '\0');
  for (std::size_t i = 0; i < size; ++i) installer[i] = static_cast<char>((i * 2654435761u) >> 13);
  std::string signature = keys.sign_base64(installer);

  // The server keeps one copy of the installer for all its responses, made
  // here, before any baseline is taken: the growth measured is the updater's.
  test_support::UpdateServer server;
  server.offer({"9.0.0", std::nullopt, signature}, installer);
  server.set_download_framing(test_support::BodyFraming::kContentLength, 64 * 1024);

  fw::UpdaterConfig config;
  config.endpoints = {server.manifest_url()};
  config.pubkey = keys.public_key_base64();
  config.current_version = "1.1.29";
  auto updater = fw::Updater::build(config);
  if (!updater) {
    std::fprintf(stderr, "build: %s\n", updater.error().c_str());
    return 1;
  }

  std::printf("installer: %zu MiB, %d rounds\n", mib, rounds);
  for (int round = 0; round < rounds; ++round) {
    auto update = updater->check();
    if (!update || !*update) {
      std::fprintf(stderr, "check failed\n");
      return 1;
    }
    long baseline = status_kib("VmRSS:");
    reset_peak_rss();
    std::size_t events = 0, json_bytes = 0;
    auto start = Clock::now();
    auto bytes = (*update)->download(
        [&](std::uint64_t length, std::optional<std::uint64_t> total) {
          // What each chunk costs the shell: one event written as JSON.
          json_bytes += velmorika::UpdateEvent::progress(length, total).to_json().size();
          ++events;
        },
        nullptr);
    auto ours = Clock::now() - start;
    long peak = status_kib("VmHWM:");
    if (!bytes || bytes->size() != size) {
      std::fprintf(stderr, "download failed: %s\n", bytes ? "size" : bytes.error().c_str());
      return 1;
    }
    // The share of the signature check (BLAKE2b over the whole file, Ed25519).
    start = Clock::now();
    auto verified = fw::minisign::verify_base64(
        config.pubkey, signature,
        {reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size()});
    auto verify = Clock::now() - start;
    if (!verified) std::fprintf(stderr, "verify failed\n");
    bytes->clear();
    bytes->shrink_to_fit();

    std::string url = server.download_url();
    // The transfer alone, into memory, with nothing done per piece: what is
    // left of the updater's time beyond it is progress and verification.
    auto client = fw::HttpClient::build({});
    start = Clock::now();
    auto plain = client->get(url);
    auto transfer = Clock::now() - start;
    if (!plain || plain->body.size() != size) std::fprintf(stderr, "plain transfer failed\n");
    plain = fw::Result<fw::HttpResponse>();

    start = Clock::now();
    int rc = test_support::run_program({"curl", "-s", "-o", "/dev/null", url});
    auto theirs = Clock::now() - start;
    if (rc != 0) std::fprintf(stderr, "curl exited %d\n", rc);
    const double curl_own_s = std::atof(
        test_support::tool_output("curl -s -o /dev/null -w '%{time_total}' " + url).c_str());
    const double curl_own = curl_own_s > 0 ? size / (1024.0 * 1024.0) / curl_own_s : 0;

    // The signature check alone bounds the updater: its hash reads every
    // byte on one core, so "ceiling / curl" is the most the ratio can reach.
    const double updater = mib_per_s(size, ours), ceiling = mib_per_s(size, verify);
    const double curl_process = mib_per_s(size, theirs);
    std::printf(
        "round %d: updater %.0f MiB/s (download + verify, %zu progress events, %zu B of JSON) | "
        "verify alone %.0f ms, %.0f MiB/s (updater / it %.2f) | transfer into memory alone %.0f "
        "MiB/s | curl %.0f MiB/s (its own clock), %.0f MiB/s (process) | updater / curl "
        "%.2f-%.2f (goal >= 0.9; ceiling %.2f-%.2f) | RSS before %ld KiB, peak %ld KiB, growth "
        "%.2f x installer (goal <= 1.1)\n",
        round + 1, updater, events, json_bytes,
        std::chrono::duration<double, std::milli>(verify).count(), ceiling, updater / ceiling,
        mib_per_s(size, transfer), curl_own, curl_process, updater / curl_own,
        updater / curl_process, ceiling / curl_own, ceiling / curl_process, baseline, peak,
        (peak - baseline) / (size / 1024.0));
  }
  return 0;
}
