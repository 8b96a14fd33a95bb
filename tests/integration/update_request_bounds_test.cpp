// Update requests against loopback servers that accept a connection and then
// never finish: each request ends with a time-out error like any other
// transfer failure, the commands report it as their Parts say, and the
// background loop goes on checking.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

#include "framework/runtime.h"
#include "framework/updater/updater.h"
#include "src/commands/updater/download_update.h"
#include "src/commands/updater/update_check.h"
#include "tests/support/eventually.h"
#include "tests/support/minisign_keys.h"
#include "tests/support/temp_dir.h"
#include "tests/support/update_app_fixture.h"
#include "tests/support/update_server.h"

namespace {

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;
using ::testing::HasSubstr;

// Short bounds, so that each case ends in seconds; the shipped ones are
// tens of seconds (UpdateRequestLimits).
const fw::UpdateRequestLimits kTestLimits{.connect = 2s, .stall = 1s, .manifest_total = 3s};

// "It does not hang": far above the bounds, far below for ever.
constexpr auto kSettles = 20s;

// The outcome of `fn`, run on a thread of its own, if it settles in time.
template <class F>
auto settled(F fn) -> std::optional<decltype(fn())> {
  auto task = std::make_shared<std::packaged_task<decltype(fn())()>>(std::move(fn));
  auto outcome = task->get_future();
  std::thread([task] { (*task)(); }).detach();
  if (outcome.wait_for(kSettles) != std::future_status::ready) return std::nullopt;
  return outcome.get();
}

const std::string kInstaller = "#!/bin/sh\nexit 0\n" + std::string(200 * 1024, '#');

class UpdaterRequestBounds : public ::testing::Test {
 protected:
  fw::Updater updater(const test_support::UpdateServer& server) {
    fw::UpdaterConfig c;
    c.endpoints = {server.manifest_url()};
    c.pubkey = keys_.public_key_base64();
    c.current_version = "1.1.29";
    c.limits = kTestLimits;
    return fw::Updater::build(std::move(c)).value();
  }

  test_support::TempDir keys_dir_;
  test_support::MinisignKeys keys_{keys_dir_.path()};
  test_support::UpdateServer server_;
};

TEST_F(UpdaterRequestBounds, AManifestThatNeverComesOrNeverEndsIsATimeOut) {
  struct Case {
    const char* name;
    std::function<void(test_support::UpdateServer&)> stall;
  };
  const Case cases[] = {
      {"accepted, never answered", [](auto& s) { s.hang_manifest(); }},
      // A byte every 20 ms never stalls; only the overall bound ends it.
      {"trickling without end", [](auto& s) { s.trickle_manifest(20ms); }},
  };
  for (const Case& c : cases) {
    test_support::UpdateServer server;
    c.stall(server);
    auto check = settled([u = updater(server)] { return u.check(); });
    ASSERT_TRUE(check) << c.name << ": the check never settled";
    ASSERT_FALSE(*check) << c.name;
    EXPECT_THAT(check->error(), HasSubstr("Timeout was reached")) << c.name;
  }
}

TEST_F(UpdaterRequestBounds, ADownloadThatStallsIsATimeOut) {
  server_.offer({"1.2.0", std::nullopt, keys_.sign_base64(kInstaller)}, kInstaller);
  server_.stall_download_after(4096);
  auto update = updater(server_).check();
  ASSERT_TRUE(update && *update);
  std::uint64_t received = 0;
  auto bytes = settled(
      [&] { return (*update)->download([&](std::uint64_t n, auto) { received += n; }, nullptr); });
  ASSERT_TRUE(bytes) << "the download never settled";
  ASSERT_FALSE(*bytes);
  EXPECT_THAT(bytes->error(), HasSubstr("Timeout was reached"));
  EXPECT_EQ(received, 4096u);
}

class UpdateCommandBounds : public ::testing::Test {
 protected:
  UpdateCommandBounds() { f_.app()->manage(kTestLimits); }
  test_support::UpdateAppFixture f_;
};

TEST_F(UpdateCommandBounds, AStalledCheckIsReportedLikeAnyFailure) {
  f_.server().hang_manifest();
  auto loud = settled([&] { return velmorika::check_for_updates(f_.app()); });
  ASSERT_TRUE(loud) << "check_for_updates never settled";
  ASSERT_FALSE(*loud);
  EXPECT_THAT(loud->error(), HasSubstr("Timeout was reached"));
  EXPECT_EQ(f_.events(), (std::vector<json>{{{"kind", "error"}, {"message", loud->error()}}}));
  ASSERT_EQ(f_.notifications().notifications().size(), 1u);
  EXPECT_EQ(f_.notifications().notifications()[0].body,
            "Couldn't check for updates. Check your connection and try again.");
}

TEST_F(UpdateCommandBounds, AStalledDownloadRejectsTheCall) {
  f_.offer("1.2.0", kInstaller);
  f_.server().stall_download_after(4096);
  auto done = settled([&] { return velmorika::download_update(f_.app()); });
  ASSERT_TRUE(done) << "download_update never settled";
  ASSERT_FALSE(*done);
  EXPECT_THAT(done->error(), HasSubstr("Timeout was reached"));
  const std::vector<json> events = f_.events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front()["kind"], "downloading");
  for (const json& e : events) EXPECT_NE(e["kind"], "downloaded");
  EXPECT_TRUE(f_.tray_refreshes().empty());
}

TEST(UpdateLoopBounds, TheLoopGoesOnAfterAStalledCheck) {
  auto server = std::make_unique<test_support::UpdateServer>();
  server->hang_manifest();
  test_support::UpdateAppFixture f(server->manifest_url());
  f.app()->manage(kTestLimits);
  {
    fw::Runtime runtime(2);
    runtime.spawn(velmorika::background_update_check(f.app(), 100ms));
    EXPECT_TRUE(test_support::eventually([&] { return server->http().request_count() >= 3; }))
        << "checks made: " << server->http().request_count();
    // A check still in flight fails at once, so the runtime can stop.
    server.reset();
  }
  EXPECT_TRUE(f.events().empty());
}

}  // namespace
