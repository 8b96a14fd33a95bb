// The persisted POS origin survives a process killed at any moment: a child
// process rewrites runtime-origin.txt in a loop, alternating two origins, and
// is killed with SIGKILL after a random delay. After every kill the file must
// hold one of the two origins whole, never a torn or empty one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "src/commands/network/runtime_origin.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr const char* kOldOrigin = "https://old-till.example.test";
constexpr const char* kNewOrigin = "http://127.0.0.1:48123";
constexpr int kKills = 150;

// Runs in the child: never returns, ends only by the parent's SIGKILL.
[[noreturn]] void persist_forever(const std::filesystem::path& file) {
  for (unsigned i = 0;; ++i) {
    const auto written = velmorika::persist_runtime_origin(file, i % 2 ? kNewOrigin : kOldOrigin);
    if (!written) {
      std::fprintf(stderr, "%s\n", written.error().c_str());
      _exit(3);
    }
  }
}

TEST(RuntimeOriginKill, FileHoldsAWholeOriginAfterEveryKill) {
  test_support::TempDir dir;
  const auto file = dir.path() / std::string(velmorika::kRuntimeOriginFileName);
  ASSERT_TRUE(velmorika::persist_runtime_origin(file, kOldOrigin));

  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delay_us(0, 20000);
  int old_seen = 0, new_seen = 0;
  for (int kill_no = 0; kill_no < kKills; ++kill_no) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) persist_forever(file);
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status))
        << "the writer stopped by itself, exit " << WEXITSTATUS(status);

    const std::string content = test_support::read_file(file);
    ASSERT_TRUE(content == kOldOrigin || content == kNewOrigin)
        << "after kill " << kill_no << " the file holds \"" << content << "\"";
    (content == kOldOrigin ? old_seen : new_seen)++;
  }

  // A kill between creating the temporary file and renaming it leaves the
  // temporary behind; the next write clears it, so at most one is ever left.
  int strays = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (entry.path() != file) ++strays;
  std::printf("%d kills: old origin %d times, new origin %d times, %d stray temporary files\n",
              kKills, old_seen, new_seen, strays);
  EXPECT_LE(strays, 1);
  // The writer did run between kills: both origins turned up.
  EXPECT_GT(new_seen, 0);
}

}  // namespace
