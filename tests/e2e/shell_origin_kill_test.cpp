// The persisted POS origin survives the real shell killed at any moment:
// pages on two loopback origins switch the origin back and forth with
// set_runtime_origin, and the shell is killed with SIGKILL after a random
// delay, then started again on what the file holds. After every kill the
// file holds one of the two origins whole, never a torn or empty one.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <thread>

#include "src/commands/network/runtime_origin.h"
#include "tests/support/files.h"
#include "tests/support/fixture_pos_server.h"
#include "tests/support/shell_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_display.h"

namespace {

using namespace std::chrono_literals;

constexpr int kKills = 15;

TEST(ShellOriginKill, FileHoldsAWholeOriginAfterEveryKill) {
  auto reports = std::make_shared<test_support::ReportBook>();
  test_support::FixturePosServer a(reports), b(reports);
  a.set_placeholder("OTHER_ORIGIN", b.origin());
  b.set_placeholder("OTHER_ORIGIN", a.origin());
  a.set_root_page("origin_flip.html");
  b.set_root_page("origin_flip.html");
  test_support::VirtualDisplay display;
  // One data folder for every life of the shell: each start opens what the
  // last one persisted.
  test_support::TempDir data_home;
  const auto file = data_home.path() / std::string(velmorika::kAppIdentifier) /
                    std::string(velmorika::kRuntimeOriginFileName);
  std::filesystem::create_directories(file.parent_path());
  ASSERT_TRUE(velmorika::persist_runtime_origin(file, a.origin()));

  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delay_ms(0, 1200);
  int a_seen = 0, b_seen = 0;
  for (int kill_no = 0; kill_no < kKills; ++kill_no) {
    const int flips = reports->count("flip");
    test_support::ShellProcess shell(
        display, {.pos_url = a.origin(), .extra_env = {{"XDG_DATA_HOME", data_home.path()}}});
    ASSERT_TRUE(reports->wait_for_count_above("flip", flips, 30s))
        << "no page came up in life " << kill_no << "; shell stderr:\n"
        << shell.stderr_text();
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms(random)));
    ASSERT_TRUE(shell.running()) << shell.stderr_text();
    shell.kill_hard();

    const std::string content = test_support::read_file(file);
    ASSERT_TRUE(content == a.origin() || content == b.origin())
        << "after kill " << kill_no << " the file holds \"" << content << "\"";
    (content == a.origin() ? a_seen : b_seen)++;
  }
  EXPECT_FALSE(reports->has("page-error")) << *reports->get("page-error");

  int strays = 0;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
    if (entry.path().filename().string().find(velmorika::kRuntimeOriginFileName) !=
            std::string::npos &&
        entry.path() != file)
      ++strays;
  std::printf(
      "%d kills of the shell: %d page loads, the file held the first origin %d times, "
      "the second %d times; %d stray temporary files\n",
      kKills, reports->count("flip"), a_seen, b_seen, strays);
  // A kill between creating the temporary file and renaming it leaves one
  // behind; the next write clears it.
  EXPECT_LE(strays, 1);
  // The origin did move between kills.
  EXPECT_GT(reports->count("flip"), kKills);
}

}  // namespace
