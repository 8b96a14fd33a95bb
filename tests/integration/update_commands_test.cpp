// The update commands end to end against a loopback update server, real
// minisign signatures and a private notification server.
#include <gtest/gtest.h>

#include <thread>

#include "framework/runtime.h"
#include "src/commands/updater/download_update.h"
#include "src/commands/updater/install_update.h"
#include "src/commands/updater/update_check.h"
#include "src/commands/updater/update_state.h"
#include "tests/support/eventually.h"
#include "tests/support/installer_script.h"
#include "tests/support/refused_port.h"
#include "tests/support/update_app_fixture.h"
#include "tests/support/zip_builder.h"

namespace {

using json = nlohmann::ordered_json;
using test_support::BodyFraming;
using test_support::RecordedNotification;
using velmorika::check_for_updates;
using velmorika::download_update;
using velmorika::get_update_state;
using velmorika::start_background_check;

// Notification bodies the non-silent check shows: the first when the offered version is the one
// already running, the second when the manifest cannot be fetched.
constexpr const char* kLatest = "You're running the latest version.";
constexpr const char* kCouldNotCheck =
    "Couldn't check for updates. Check your connection and try again.";

// Reduces each recorded notification to its title and body, in the order the server got them, so a
// test can compare the whole list at once.
std::vector<std::pair<std::string, std::string>> shown(test_support::NotificationServer& server) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& n : server.notifications()) out.emplace_back(n.title, n.body);
  return out;
}

class UpdateCommandsTest : public ::testing::Test {
 protected:
  // A fresh app, update server and notification server for each test; `f_.offer` sets what the
  // server's manifest announces next.
  test_support::UpdateAppFixture f_;
  // Larger than a few progress chunks (a megabyte each, see ChunkGatherer).
  std::string installer_ = "#!/bin/sh\nexit 0\n" + std::string(2560 * 1024, '#');
};

TEST_F(UpdateCommandsTest, StateRightAfterStartUp) {
  EXPECT_EQ(get_update_state(*f_.app()).dump(),
            R"({"currentVersion":"1.1.29","downloadedVersion":null,"offeredVersion":null})");
}

// Offering 1.1.29, the running version, makes both checks answer false; only the non-silent one
// emits upToDate and shows kLatest.
TEST_F(UpdateCommandsTest, NoUpdateIsReportedOnlyByTheNonSilentCheck) {
  f_.offer("1.1.29", installer_);
  auto silent = start_background_check(f_.app());
  ASSERT_TRUE(silent) << silent.error();
  EXPECT_EQ(*silent, json(false));
  EXPECT_TRUE(f_.events().empty());
  EXPECT_TRUE(f_.notifications().notifications().empty());

  auto loud = check_for_updates(f_.app());
  ASSERT_TRUE(loud) << loud.error();
  EXPECT_EQ(*loud, json(false));
  EXPECT_EQ(f_.event_texts(), std::vector<std::string>{R"({"kind":"upToDate"})"});
  EXPECT_EQ(shown(f_.notifications()),
            (std::vector<std::pair<std::string, std::string>>{{"Velmorika POS", kLatest}}));
}

// Eight threads check at once and all eight get true, yet the version is announced by exactly one
// event and one notification.
TEST_F(UpdateCommandsTest, ANewVersionIsAnnouncedOnceAcrossConcurrentChecks) {
  f_.offer("1.2.0", installer_);
  std::vector<std::thread> checks;
  // Atomic because the eight threads increment it concurrently.
  std::atomic<int> offered{0};
  for (int i = 0; i < 8; ++i) {
    checks.emplace_back([&] {
      auto r = check_for_updates(f_.app());
      if (r && *r == json(true)) ++offered;
    });
  }
  for (auto& t : checks) t.join();
  EXPECT_EQ(offered, 8);
  EXPECT_EQ(f_.event_texts(),
            std::vector<std::string>{R"({"kind":"available","version":"1.2.0","notes":null})"});
  EXPECT_EQ(shown(f_.notifications()),
            (std::vector<std::pair<std::string, std::string>>{
                {"Velmorika POS update available",
                 "Version 1.2.0 is ready. Open the app to install it."}}));
  EXPECT_EQ(get_update_state(*f_.app())["offeredVersion"], "1.2.0");
}

// The background check emits the event with the release notes but shows no notification; a later
// non-silent check of the same version still answers true but adds neither an event nor a
// notification.
TEST_F(UpdateCommandsTest, SilentAnnouncementIsNotRepeatedByALaterNonSilentCheck) {
  f_.offer("1.2.0", installer_, "Faster receipts");
  EXPECT_EQ(start_background_check(f_.app()).value(), json(true));
  EXPECT_EQ(f_.event_texts(),
            std::vector<std::string>{
                R"({"kind":"available","version":"1.2.0","notes":"Faster receipts"})"});
  EXPECT_TRUE(f_.notifications().notifications().empty());
  EXPECT_EQ(check_for_updates(f_.app()).value(), json(true));
  EXPECT_EQ(f_.events().size(), 1u);
  EXPECT_TRUE(f_.notifications().notifications().empty());
}

// Offers 1.2.0, 1.3.0 and then 1.2.0 again; the third offer is announced again because 1.3.0 was
// announced between the two.
TEST_F(UpdateCommandsTest, VersionsXThenYThenXAreAnnouncedThreeTimes) {
  for (const char* version : {"1.2.0", "1.3.0", "1.2.0"}) {
    f_.offer(version, installer_);
    EXPECT_EQ(start_background_check(f_.app()).value(), json(true));
  }
  std::vector<std::string> versions;
  for (const auto& e : f_.events()) versions.push_back(e["version"]);
  EXPECT_EQ(versions, (std::vector<std::string>{"1.2.0", "1.3.0", "1.2.0"}));
}

// RefusedPort gives a URL where the connection is refused. The non-silent check rejects, emits an
// error event whose message is the returned error, and shows kCouldNotCheck. After clearing, the
// silent check rejects with the same error and emits and shows nothing.
TEST(UpdateCommandsUnreachable, NonSilentReportsSilentOnlyRejects) {
  test_support::RefusedPort unreachable;
  test_support::UpdateAppFixture f(unreachable.url("/latest.json"));
  auto loud = check_for_updates(f.app());
  ASSERT_FALSE(loud);
  EXPECT_FALSE(loud.error().empty());
  json expected = {{"kind", "error"}, {"message", loud.error()}};
  EXPECT_EQ(f.events(), std::vector<json>{expected});
  EXPECT_EQ(shown(f.notifications()),
            (std::vector<std::pair<std::string, std::string>>{{"Velmorika POS", kCouldNotCheck}}));

  f.clear_events();
  f.notifications().clear();
  auto silent = start_background_check(f.app());
  ASSERT_FALSE(silent);
  EXPECT_EQ(silent.error(), loud.error());
  EXPECT_TRUE(f.events().empty());
  EXPECT_TRUE(f.notifications().notifications().empty());
}

// With no main window, events are not recorded, but the check still answers false and its
// notification is still shown.
TEST_F(UpdateCommandsTest, WithoutAMainWindowEventsAreDroppedAndCommandsAnswerTheSame) {
  f_.remove_main_window();
  f_.offer("1.1.29", installer_);
  EXPECT_EQ(check_for_updates(f_.app()).value(), json(false));
  EXPECT_TRUE(f_.events().empty());
  EXPECT_EQ(f_.notifications().notifications().size(), 1u);
}

// Progress events of a download, checked against the installer's size.
void expect_download_events(const std::vector<json>& events, const std::string& version,
                            std::uint64_t size, std::optional<std::uint64_t> total) {
  // A download emits downloading, then at least one progress event, then downloaded.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front().dump(), R"({"kind":"downloading","version":")" + version + "\"}");
  EXPECT_EQ(events.back().dump(), R"({"kind":"downloaded","version":")" + version + "\"}");
  std::uint64_t sum = 0;
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    ASSERT_EQ(events[i]["kind"], "progress");
    // ordered_json keeps insertion order, so this checks that kind is written first.
    ASSERT_EQ(events[i].begin().key(), "kind");
    // Each progress event carries one chunk's size, not a running total, so the sizes summed must
    // equal the whole body: 17 bytes of script plus 2,621,440 filler bytes gives 2,621,457.
    sum += events[i]["downloaded"].get<std::uint64_t>();
    // Total is the Content-Length when the server sends one, otherwise null.
    EXPECT_EQ(events[i]["total"], total ? json(*total) : json(nullptr));
  }
  // More than three events means at least two progress chunks.
  EXPECT_GT(events.size(), 3u) << "expected several chunks";
  EXPECT_EQ(sum, size);
}

// Runs the same download once with a Content-Length header and once with a body that ends when the
// connection closes; events are cleared before each pass.
TEST_F(UpdateCommandsTest, DownloadWithAndWithoutContentLength) {
  for (auto framing : {BodyFraming::kContentLength, BodyFraming::kCloseDelimited}) {
    f_.clear_events();
    f_.offer("1.2.0", installer_);
    f_.server().set_download_framing(framing, 16 * 1024);
    auto done = download_update(f_.app());
    ASSERT_TRUE(done) << done.error();
    EXPECT_EQ(*done, json(nullptr));
    std::optional<std::uint64_t> total;
    if (framing == BodyFraming::kContentLength) total = installer_.size();
    expect_download_events(f_.events(), "1.2.0", installer_.size(), total);
  }
  // One tray refresh, with true, after each of the two successful downloads.
  EXPECT_EQ(f_.tray_refreshes(), (std::vector<bool>{true, true}));
  // The download neither reads nor announces the offered version.
  EXPECT_EQ(get_update_state(*f_.app()).dump(),
            R"({"currentVersion":"1.1.29","downloadedVersion":"1.2.0","offeredVersion":null})");
  // Only a check fills offeredVersion.
  ASSERT_TRUE(start_background_check(f_.app()));
  EXPECT_EQ(get_update_state(*f_.app())["offeredVersion"], "1.2.0");
}

TEST_F(UpdateCommandsTest, DownloadFailuresOnlyReject) {
  // Rejected before any event is emitted.
  auto nothing = download_update(f_.app());  // the server offers 0.0.1
  ASSERT_FALSE(nothing);
  EXPECT_EQ(nothing.error(), "No update available to download");
  EXPECT_TRUE(f_.events().empty());

  f_.offer("1.2.0", installer_);
  // The server sends the reason "Not Here", but the error carries "404 Not Found", so the message
  // does not repeat the server's reason text.
  f_.server().set_download_status(404, "Not Here");
  auto missing = download_update(f_.app());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "`Download request failed with status: 404 Not Found`");
  EXPECT_EQ(f_.event_texts(),
            std::vector<std::string>{R"({"kind":"downloading","version":"1.2.0"})"});

  f_.clear_events();
  f_.server().set_download_status(200, "OK");
  // Signed with a key other than the one the app trusts. The body is fetched, so downloading and
  // progress events appear, but verification fails and no downloaded event follows.
  f_.server().offer({"1.2.0", std::nullopt, f_.other_keys().sign_base64(installer_)}, installer_);
  auto forged = download_update(f_.app());
  ASSERT_FALSE(forged);
  EXPECT_EQ(forged.error(), "The signature was created with a different key than the one provided");
  auto events = f_.events();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events.front()["kind"], "downloading");
  for (std::size_t i = 1; i < events.size(); ++i) EXPECT_EQ(events[i]["kind"], "progress");

  // A failed download refreshes no tray, shows nothing and holds no version.
  EXPECT_TRUE(f_.tray_refreshes().empty());
  EXPECT_TRUE(f_.notifications().notifications().empty());
  EXPECT_EQ(get_update_state(*f_.app())["downloadedVersion"], nullptr);
}

// A failed download of 1.3.0 leaves the 1.2.0 downloaded earlier still held.
TEST_F(UpdateCommandsTest, AFailedDownloadKeepsTheUpdateHeldBefore) {
  f_.offer("1.2.0", installer_);
  ASSERT_TRUE(download_update(f_.app()));
  f_.server().offer({"1.3.0", std::nullopt, f_.other_keys().sign_base64(installer_)}, installer_);
  ASSERT_FALSE(download_update(f_.app()));
  EXPECT_EQ(get_update_state(*f_.app())["downloadedVersion"], "1.2.0");
}

// Collects every result given to its responder under a mutex, so a reply sent from any thread is
// recorded.
struct Reply {
  std::mutex mutex;
  std::vector<fw::Result<json>> replies;
  fw::Responder responder() {
    return fw::Responder([this](fw::Result<json> r) {
      std::lock_guard lock(mutex);
      replies.push_back(std::move(r));
    });
  }
};

// Runs once with the installer as it is and once zipped. A successful apply gives no reply; it
// records an exit with code 0 instead.
TEST_F(UpdateCommandsTest, ApplyStartsTheInstallerAndEndsTheProcessWithoutAReply) {
  auto record = f_.temp().path() / "installer-record";
  std::string installer = test_support::recording_installer_script(
      record, test_support::InstallerCleanup::kRemoveOwnFolder);
  for (bool zipped : {false, true}) {
    // Removed so that the wait below sees only this pass's record.
    std::filesystem::remove(record);
    std::string payload =
        zipped ? test_support::make_zip({{"velmorika-setup", installer}}) : installer;
    f_.offer(zipped ? "1.3.0" : "1.2.0", payload);
    ASSERT_TRUE(download_update(f_.app()));
    f_.clear_events();
    Reply reply;
    velmorika::apply_update_and_restart(f_.app(), reply.responder());
    EXPECT_TRUE(reply.replies.empty());
    // The record lists the arguments the installer received, with "two words" arriving as a single
    // argument, then "ran".
    EXPECT_EQ(test_support::wait_for_installer_record(record),
              (std::vector<std::string>{"--update", "two words", "ran"}));
    EXPECT_EQ(f_.event_texts(),
              std::vector<std::string>{std::string(R"({"kind":"installing","version":")") +
                                       (zipped ? "1.3.0" : "1.2.0") + "\"}"});
    // Applying releases the held update.
    EXPECT_EQ(get_update_state(*f_.app())["downloadedVersion"], nullptr);
  }
  EXPECT_EQ(f_.exit_codes(), (std::vector<int>{0, 0}));
}

// Each case downloads fine, but applying it replies once with an error, and the held update is
// dropped. A second install attempt then finds nothing held.
TEST_F(UpdateCommandsTest, AFailedInstallLosesTheUpdate) {
  struct Case {
    const char* name;
    std::string payload;
    std::string expected;
  };
  const Case cases[] = {
      {"not an installer", "plain text, no installer", "invalid updater binary format"},
      {"archive leaving its folder",
       test_support::make_zip({{"../../velmorika-escape", installer_}}),
       "invalid Zip archive: the entry \"../../velmorika-escape\" leaves the target folder"},
  };
  for (const auto& c : cases) {
    f_.offer("1.2.0", c.payload);
    ASSERT_TRUE(download_update(f_.app())) << c.name;
    Reply reply;
    velmorika::apply_update_and_restart(f_.app(), reply.responder());
    ASSERT_EQ(reply.replies.size(), 1u) << c.name;
    ASSERT_FALSE(reply.replies[0]);
    EXPECT_EQ(reply.replies[0].error(), c.expected) << c.name;
    EXPECT_EQ(get_update_state(*f_.app())["downloadedVersion"], nullptr);
    auto again = velmorika::apply_downloaded_update(f_.app());
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), "No downloaded update to install");
  }
  // No failed install ends the process.
  EXPECT_TRUE(f_.exit_codes().empty());
  // Only the two downloads refreshed the tray; the failed installs add no entry.
  EXPECT_EQ(f_.tray_refreshes(), (std::vector<bool>{true, true}));
}

// With nothing downloaded, apply replies with an error and emits no event.
TEST_F(UpdateCommandsTest, ApplyWithNothingHeldIsRejectedQuietly) {
  Reply reply;
  velmorika::apply_update_and_restart(f_.app(), reply.responder());
  ASSERT_EQ(reply.replies.size(), 1u);
  EXPECT_EQ(reply.replies[0].error(), "No downloaded update to install");
  EXPECT_TRUE(f_.events().empty());
}

// The manifest answers 500, so every check fails. The loop, run with a 150 ms interval, must still
// reach at least three requests.
TEST_F(UpdateCommandsTest, BackgroundLoopChecksAtOnceThenAfterEachCheckEvenWhenChecksFail) {
  f_.server().set_manifest_status(500, "Internal Server Error");
  {
    fw::Runtime runtime(2);
    runtime.spawn(velmorika::background_update_check(f_.app(), std::chrono::milliseconds(150)));
    test_support::eventually([&] { return f_.server().http().request_count() >= 3; });
  }  // stopping the runtime ends the loop
  EXPECT_GE(f_.server().http().request_count(), 3u);
  // Failed background checks emit no events and show no notifications.
  EXPECT_TRUE(f_.events().empty());
  EXPECT_TRUE(f_.notifications().notifications().empty());
}

}  // namespace
