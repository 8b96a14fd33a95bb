// A long run of mixed page calls against the real shell: valid calls, wrong
// types, byte payloads, unknown and refused names answered once each; text
// that is no call and calls without the key never answered. The shell stays
// up and its memory, and its web process's, do not grow over the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <thread>

#include "tests/support/fixture_pos_server.h"
#include "tests/support/process_memory.h"
#include "tests/support/shell_process.h"
#include "tests/support/virtual_display.h"
#include "tests/support/web_processes.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Sent to the soak page as CALLS together with WARM; the checks below expect the keyed and
// hand-posted calls the page reports to add up to exactly this many.
constexpr int kCalls = 20000;
// The memory baseline is read only once the page reports "warm", so growth from start-up and from
// these first calls is left out of the comparison.
constexpr int kWarmCalls = 1000;
// The upper bound for each reading after the run: a shell at 100000 KiB before may reach 110000
// KiB after, and no more.
constexpr double kAllowedGrowth = 1.10;

// Resident sizes read once at the baseline and once at the end of the run.
struct Memory {
  long shell_kib = 0;
  long web_kib = 0;  // every web process of the shell together
  int web_processes = 0;
};

// An unreadable shell size counts as 0, which the baseline assertions further down reject. A web
// process whose size cannot be read is skipped and not counted, so web_processes counts only the
// processes that were actually read.
Memory read_memory(pid_t shell) {
  Memory memory;
  memory.shell_kib = test_support::resident_kib(shell).value_or(0);
  for (pid_t web : test_support::web_processes_of(shell)) {
    if (auto kib = test_support::resident_kib(web)) {
      memory.web_kib += *kib;
      ++memory.web_processes;
    }
  }
  return memory;
}

TEST(PageCallSoak, EveryCallAnsweredOnceAndMemoryFlat) {
  // The page's reports and the test's "go" share this one book, held by both the server and the
  // test.
  auto reports = std::make_shared<test_support::ReportBook>();
  test_support::FixturePosServer pos(
      reports, {{"CALLS", std::to_string(kCalls)}, {"WARM", std::to_string(kWarmCalls)}});
  pos.set_root_page("soak.html");
  test_support::VirtualDisplay display;
  test_support::ShellProcess shell(display, {.pos_url = pos.origin(), .extra_env = {}});

  const auto warm = reports->wait_for("warm", 30s);
  ASSERT_TRUE(warm) << "the page never got through its first calls; page error: "
                    << reports->get("page-error").value_or(json()) << "\nshell stderr:\n"
                    << shell.stderr_text();
  const Memory before = read_memory(shell.pid());
  // Added only after the baseline has been read, so everything measured as growth happens after
  // this point; the rest of the run then has 45 s to report "done".
  reports->add("go", true);

  const auto done = reports->wait_for("done", 45s);
  ASSERT_TRUE(done) << "the run did not finish; page error: "
                    << reports->get("page-error").value_or(json()) << "\nshell stderr:\n"
                    << shell.stderr_text();
  const Memory after = read_memory(shell.pid());
  const json& t = *done;

  std::printf(
      "%d calls: %d keyed (%d settled, %d unexpected outcomes), %d posted by hand "
      "(%d answered), %d duplicate replies\n",
      kCalls, t["keyedSent"].get<int>(), t["settled"].get<int>(), t["wrongOutcome"].get<int>(),
      t["rawSent"].get<int>(), t["rawReplies"].get<int>(), t["duplicateReplies"].get<int>());
  // The percentages are relative to the baseline: a shell at 100000 KiB before and 104000 KiB
  // after prints +4.0 %.
  std::printf(
      "resident memory after %d calls / after %d: shell %ld / %ld KiB (%+.1f %%), "
      "web process%s %ld / %ld KiB (%+.1f %%)\n",
      kWarmCalls, kCalls, before.shell_kib, after.shell_kib,
      100.0 * (after.shell_kib - before.shell_kib) / before.shell_kib,
      after.web_processes == 1 ? "" : "es", before.web_kib, after.web_kib,
      100.0 * (after.web_kib - before.web_kib) / before.web_kib);

  // Every call the page makes is either keyed or posted by hand, so the two counts must account
  // for all of them.
  EXPECT_EQ(t["keyedSent"].get<int>() + t["rawSent"].get<int>(), kCalls);
  EXPECT_EQ(t["settled"], t["keyedSent"]);
  EXPECT_EQ(t["wrongOutcome"], 0) << t["examples"];
  EXPECT_EQ(t["duplicateReplies"], 0);
  EXPECT_EQ(t["strayIds"], 0);
  // Text that is not a call, and calls without the key, must never get a reply.
  EXPECT_EQ(t["rawReplies"], 0);
  EXPECT_TRUE(shell.running()) << shell.stderr_text();
  // Asserted before the growth checks, so a missing baseline stops the test; with a zero baseline
  // the growth bounds would be meaningless.
  ASSERT_GT(before.shell_kib, 0);
  ASSERT_GT(before.web_kib, 0);
  // A web process that appears or disappears would make the summed web memory incomparable.
  EXPECT_EQ(after.web_processes, before.web_processes);
  EXPECT_LE(after.shell_kib, before.shell_kib * kAllowedGrowth);
  EXPECT_LE(after.web_kib, before.web_kib * kAllowedGrowth);
}

}  // namespace
