/*
 * Tests fw::Updater against a loopback UpdateServer: build's checks of endpoints and transport,
 * check's filling of URL placeholders, its version comparison and error texts, and
 * Update::download's progress callbacks, signature verification and status errors. config makes an
 * UpdaterConfig with current version 1.1.29 and bundle type nsis. checked_update builds an updater
 * for the server's manifest and returns the offered update, so a test must offer one first.
 * Settings made on the server, such as the offer, framing and statuses, stay in force for later
 * requests, and later steps of a test rely on earlier ones.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "framework/updater/updater.h"
#include "tests/support/minisign_keys.h"
#include "tests/support/refused_port.h"
#include "tests/support/temp_dir.h"
#include "tests/support/update_server.h"

namespace {

using test_support::BodyFraming;
using test_support::SignatureKind;

class UpdaterServiceTest : public ::testing::Test {
 protected:
  fw::UpdaterConfig config(std::string endpoint) {
    fw::UpdaterConfig c;
    c.endpoints = {std::move(endpoint)};
    c.pubkey = keys_.public_key_base64();
    c.current_version = "1.1.29";
    c.bundle_type = "nsis";
    c.http.connect_timeout = std::chrono::seconds(5);
    return c;
  }
  // gtest's ASSERT macros need a void function, so failures here are only recorded with EXPECT and
  // the function goes on.
  fw::Update checked_update() {
    auto updater = fw::Updater::build(config(server_.manifest_url()));
    EXPECT_TRUE(updater) << updater.error();
    auto update = updater->check();
    EXPECT_TRUE(update && *update);
    // Moves the Update out of the result and its optional; the caller owns it from here.
    return std::move(**update);
  }

  test_support::TempDir keys_dir_, other_dir_;
  test_support::MinisignKeys keys_{keys_dir_.path()};
  test_support::MinisignKeys other_keys_{other_dir_.path()};
  test_support::UpdateServer server_;
  // Larger than a few progress chunks (a megabyte each, see ChunkGatherer).
  std::string installer_ = std::string(2560 * 1024, 'i');
};

TEST_F(UpdaterServiceTest, BuildRefusesMissingEndpointsAndInsecureTransport) {
  // The lambda runs at once and yields a config whose endpoint list is emptied.
  auto none = fw::Updater::build([&] {
    auto c = config("");
    c.endpoints.clear();
    return c;
  }());
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "Updater does not have any endpoints set.");
  for (const char* url : {"http://updates.example.com/latest.json", "ftp://127.0.0.1/x"}) {
    EXPECT_FALSE(fw::Updater::build(config(url))) << url;
  }
  for (const char* url : {"https://updates.example.com/latest.json", "http://127.0.0.2:9/x",
                          "http://[::1]:9/x", "http://localhost:9/x"}) {
    EXPECT_TRUE(fw::Updater::build(config(url))) << url;
  }
}

TEST_F(UpdaterServiceTest, CheckFillsPlaceholdersAndOffersOnlyNewerVersions) {
  server_.offer({"1.2.0", "Faster printing", keys_.sign_base64(installer_)}, installer_);
  // Mixes literal braces with percent-encoded ones for arch; the expected target shows both forms
  // replaced: 1.1.29, linux, x86_64 and nsis.
  std::string endpoint = server_.http().url(
      "/latest.json?v={{current_version}}&t={{target}}&a=%7B%7Barch%7D%7D&b={{bundle_type}}");
  auto updater = fw::Updater::build(config(endpoint));
  ASSERT_TRUE(updater) << updater.error();
  auto update = updater->check();
  ASSERT_TRUE(update) << update.error();
  ASSERT_TRUE(*update);
  EXPECT_EQ((*update)->version(), "1.2.0");
  EXPECT_EQ((*update)->notes(), "Faster printing");
  auto request = server_.http().requests().back();
  EXPECT_EQ(request.target, "/latest.json?v=1.1.29&t=linux&a=x86_64&b=nsis");
  EXPECT_EQ(request.header("Accept"), "application/json");

  // The same version, the same one with build metadata, an older one and a pre-release of the
  // current one must each give an empty optional, not an error.
  for (const char* version : {"1.1.29", "1.1.29+build.7", "1.1.28", "1.1.29-rc.1"}) {
    server_.offer({version, std::nullopt, "sig"}, installer_);
    auto none = updater->check();
    ASSERT_TRUE(none) << none.error();
    EXPECT_FALSE(*none) << version;
  }
}

TEST_F(UpdaterServiceTest, CheckErrors) {
  auto updater = fw::Updater::build(config(server_.manifest_url()));
  ASSERT_TRUE(updater);
  // A 500 answer gives the generic fetch text.
  server_.set_manifest_status(500, "Internal Server Error");
  auto failed = updater->check();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Could not fetch a valid release JSON from the remote");

  server_.set_manifest_status(200, "OK");
  // A valid manifest without an entry for this platform must name the key looked for,
  // linux-x86_64.
  server_.set_manifest_json(
      R"({"version":"2.0.0","platforms":{"windows-x86_64":{"url":"u","signature":"s"}}})");
  failed = updater->check();
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().find("linux-x86_64"), std::string::npos) << failed.error();

  // Nothing listens on this port; only a non-empty error is required.
  const test_support::RefusedPort closed;
  auto unreachable = fw::Updater::build(config(closed.url("/latest.json")))->check();
  ASSERT_FALSE(unreachable);
  EXPECT_FALSE(unreachable.error().empty());
}

TEST_F(UpdaterServiceTest, DownloadReportsEveryChunkAndVerifies) {
  // All four framing and signature-kind pairs must download and verify alike.
  for (auto framing : {BodyFraming::kContentLength, BodyFraming::kChunked}) {
    for (auto kind : {SignatureKind::kPrehashed, SignatureKind::kLegacy}) {
      server_.offer({"1.2.0", std::nullopt, keys_.sign_base64(installer_, kind)}, installer_);
      server_.set_download_framing(framing, 16 * 1024);
      fw::Update update = checked_update();
      std::vector<std::uint64_t> chunks;
      std::vector<std::optional<std::uint64_t>> totals;
      int finished = 0;
      auto bytes = update.download(
          [&](std::uint64_t length, std::optional<std::uint64_t> total) {
            chunks.push_back(length);
            totals.push_back(total);
          },
          [&] { ++finished; });
      ASSERT_TRUE(bytes) << bytes.error();
      EXPECT_EQ(*bytes, installer_);
      EXPECT_EQ(finished, 1);
      // More than one chunk must be reported, and their lengths must add up to the installer's
      // size.
      EXPECT_GT(chunks.size(), 1u);
      EXPECT_EQ(std::accumulate(chunks.begin(), chunks.end(), std::uint64_t{0}), installer_.size());
      std::optional<std::uint64_t> expected_total;
      // Only with Content-Length is the total known; chunked framing must report nullopt on every
      // call.
      if (framing == BodyFraming::kContentLength) expected_total = installer_.size();
      for (const auto& total : totals) EXPECT_EQ(total, expected_total);
      EXPECT_EQ(server_.http().requests().back().header("Accept"), "application/octet-stream");
    }
  }
}

TEST_F(UpdaterServiceTest, DownloadFailures) {
  server_.offer({"1.2.0", std::nullopt, other_keys_.sign_base64(installer_)}, installer_);
  fw::Update update = checked_update();
  // Both callbacks may be null; the different-key text must come through unchanged.
  auto wrong_key = update.download(nullptr, nullptr);
  ASSERT_FALSE(wrong_key);
  EXPECT_EQ(wrong_key.error(),
            "The signature was created with a different key than the one provided");

  // A body other than the signed one, by one byte at its very end, whether the
  // body's length is stated or it grows as it comes.
  std::string changed = installer_;
  changed.back() = 'j';
  // One changed last byte must fail with every framing and signature kind.
  for (auto framing : {BodyFraming::kContentLength, BodyFraming::kChunked}) {
    for (auto kind : {SignatureKind::kPrehashed, SignatureKind::kLegacy}) {
      server_.offer({"1.2.0", std::nullopt, keys_.sign_base64(installer_, kind)}, changed);
      server_.set_download_framing(framing, 16 * 1024);
      auto tampered = checked_update().download(nullptr, nullptr);
      ASSERT_FALSE(tampered);
      EXPECT_EQ(tampered.error(), "The signature verification failed");
    }
  }

  // The server's own reason phrase is ignored: the text gives the standard phrase for 404 inside
  // backticks, and no progress is reported for an error answer.
  server_.set_download_status(404, "Gone Fishing");
  int chunks = 0;
  auto missing = update.download([&](auto, auto) { ++chunks; }, nullptr);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "`Download request failed with status: 404 Not Found`");
  EXPECT_EQ(chunks, 0);

  // 599 has no standard phrase, so "<unknown status code>" takes its place.
  server_.set_download_status(599, "Whatever");
  auto odd = update.download(nullptr, nullptr);
  ASSERT_FALSE(odd);
  EXPECT_EQ(odd.error(), "`Download request failed with status: 599 <unknown status code>`");
}

}  // namespace
