// kick_drawer through the CUPS spooler on a private daemon whose queues print
// to a fake network printer.
#include <gtest/gtest.h>

#include <thread>

#include "framework/spooler/cups_spooler.h"
#include "src/commands/print/kick_drawer.h"
#include "tests/support/cups_daemon.h"
#include "tests/support/eventually.h"
#include "tests/support/fake_printer.h"

namespace velmorika {
namespace {

using namespace std::chrono_literals;
using test_support::CupsDaemon;
using test_support::CupsJob;
using test_support::FakePrinter;

// The exact bytes each test expects the receipt printer to receive. The explicit length of 5 is
// needed because the third byte is zero, and building the string from the literal alone would stop
// there.
const std::string kPulse("\x1B\x70\x00\x19\xFA", 5);
// Compared against the state the daemon reports for a job. settled_jobs only waits for states of 7
// or higher, so a job it returns as settled can still hold a different state from this one.
constexpr int kJobCompleted = 9;

class CashDrawerOnCups : public ::testing::Test {
 protected:
  // Points this process at the private daemon and adds two queues, each printing to its own fake
  // printer, so a test can tell which queue a job reached.
  void SetUp() override {
    cups.use_in_this_process();
    cups.add_queue("Receipt", receipt.device_uri());
    cups.add_queue("Kitchen", kitchen.device_uri());
  }

  // Waits until every job the daemon knows has finished one way or another.
  std::vector<CupsJob> settled_jobs() {
    std::vector<CupsJob> jobs;
    // The result of eventually is ignored. If it times out, the last snapshot is returned with
    // jobs still running, and the callers' own checks report that.
    test_support::eventually([&] {
      jobs = cups.jobs();
      return std::all_of(jobs.begin(), jobs.end(), [](const CupsJob& j) {
        return j.state >= 7;  // canceled, aborted or completed
      });
    });
    return jobs;
  }

  // Waits for the document at the device before reading the jobs. It then requires exactly one
  // completed job, titled Cash Drawer, on Receipt, and nothing at Kitchen.
  void expect_one_pulse_job_at_receipt() {
    const auto documents = receipt.wait_for_documents(1);
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0], kPulse);
    const auto jobs = settled_jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].title, "Cash Drawer");
    EXPECT_EQ(jobs[0].printer, "Receipt");
    EXPECT_EQ(jobs[0].state, kJobCompleted);
    EXPECT_EQ(receipt.documents().size(), 1u);
    EXPECT_TRUE(kitchen.documents().empty());
  }

  CupsDaemon cups;
  FakePrinter receipt;
  FakePrinter kitchen;
  // Server from CUPS_SERVER, as the shell runs it.
  fw::CupsSpooler spooler;
};

TEST_F(CashDrawerOnCups, NamedQueueReceivesExactlyThePulse) {
  // Kitchen is made the default, so a pulse landing at Receipt shows that the given name wins over
  // the default.
  cups.set_default("Kitchen");
  const auto result = kick_drawer(spooler, "Receipt");
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->to_wire(), R"({"ok":true,"printer":"Receipt","error":null})");
  expect_one_pulse_job_at_receipt();
}

TEST_F(CashDrawerOnCups, DefaultQueueReceivesThePulseWhenNoNameIsGiven) {
  cups.set_default("Receipt");
  // A name made only of spaces counts as no name, so the default queue is used.
  const auto result = kick_drawer(spooler, "  ");
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->printer, "Receipt");
  expect_one_pulse_job_at_receipt();
}

TEST_F(CashDrawerOnCups, UnknownOrSpacedNameCannotBeOpened) {
  // Names are matched exactly. A name with surrounding spaces fails, and so does one with an
  // embedded zero byte (the 9-byte string keeps the x after it). The message repeats the name as
  // given.
  for (const std::string& name :
       {std::string("Nowhere"), std::string(" Receipt "), std::string("Receipt\0x", 9)}) {
    const auto result = kick_drawer(spooler, name);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Could not open printer '" + name + "'");
  }
  EXPECT_TRUE(cups.jobs().empty());
}

// SetUp sets no default queue, so with no name the command has nothing to use.
TEST_F(CashDrawerOnCups, NoNameAndNoDefaultSelectsNothing) {
  const auto result = kick_drawer(spooler, std::nullopt);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "No printer selected for the cash drawer");
  EXPECT_TRUE(cups.jobs().empty());
}

TEST_F(CashDrawerOnCups, QueueRefusingJobsFailsAtTheDocumentStart) {
  // The queue exists and opens, so the failure comes one step later, when the document starts, and
  // it leaves no job behind.
  cups.set_accepting("Receipt", false);
  const auto result = kick_drawer(spooler, "Receipt");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "StartDocPrinter failed");
  EXPECT_TRUE(cups.jobs().empty());
}

TEST_F(CashDrawerOnCups, StoppedDaemonCannotOpenThePrinter) {
  // With the daemon gone, the message is the same as for an unknown queue name.
  cups.stop();
  const auto result = kick_drawer(spooler, "Receipt");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Could not open printer 'Receipt'");
}

}  // namespace
}  // namespace velmorika
