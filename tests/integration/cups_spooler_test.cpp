// The CUPS spooler's own promises, below the commands: documents that are
// never ended do not print, and misuse fails cleanly.
#include "framework/spooler/cups_spooler.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <thread>

#include "tests/support/cups_daemon.h"
#include "tests/support/fake_printer.h"

namespace fw {
namespace {

using namespace std::chrono_literals;
using test_support::CupsDaemon;
using test_support::FakePrinter;

// The job state the daemon reports for a document that was closed without end_doc_printer.
constexpr int kJobCanceled = 7;
const std::vector<std::uint8_t> kBytes{'a', 'b', 'c'};

class CupsSpoolerTest : public ::testing::Test {
 protected:
  // One queue printing to the fake printer. The tests compare the printer's received documents
  // with the bytes they wrote.
  void SetUp() override { cups.add_queue("Receipt", printer.device_uri()); }

  CupsDaemon cups;
  FakePrinter printer;
  // Given the server directly, without touching the environment.
  CupsSpooler spooler{cups.server()};
};

TEST_F(CupsSpoolerTest, OpenFindsQueuesOnly) {
  // Lookup is exact. An empty name is refused, and so is the 8-byte name made of Receipt plus a
  // trailing zero.
  EXPECT_TRUE(spooler.open_printer("Receipt"));
  EXPECT_FALSE(spooler.open_printer("Nowhere"));
  EXPECT_FALSE(spooler.open_printer(""));
  EXPECT_FALSE(spooler.open_printer(std::string_view("Receipt\0", 8)));
}

TEST_F(CupsSpoolerTest, DocumentClosedWithoutEndIsCanceledAndNeverPrints) {
  auto handle = spooler.open_printer("Receipt");
  ASSERT_TRUE(handle);
  auto job =
      spooler.start_doc_printer(*handle, DocInfo{.doc_name = "Half", .output_file = std::nullopt});
  ASSERT_TRUE(job) << job.error();
  // A started document has a nonzero job id, and the daemon later lists the job under that same
  // id.
  EXPECT_NE(*job, 0u);
  ASSERT_TRUE(spooler.write_printer(*handle, kBytes));
  // Closing while the document is still open cancels the job instead of finishing it.
  ASSERT_TRUE(spooler.close_printer(*handle));

  const auto jobs = cups.jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].id, static_cast<int>(*job));
  EXPECT_EQ(jobs[0].state, kJobCanceled);
  std::this_thread::sleep_for(200ms);  // would a stray job reach the printer?
  EXPECT_TRUE(printer.documents().empty());
}

// Each start and end pair on one handle makes a separate job. The printer receiving two abc
// documents also shows that the handle stays usable after end_doc_printer.
TEST_F(CupsSpoolerTest, TwoDocumentsOnOneOpenPrinterAreTwoJobs) {
  auto handle = spooler.open_printer("Receipt");
  ASSERT_TRUE(handle);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(spooler.start_doc_printer(*handle,
                                          DocInfo{.doc_name = "Doc", .output_file = std::nullopt}));
    ASSERT_TRUE(spooler.write_printer(*handle, kBytes));
    ASSERT_TRUE(spooler.end_doc_printer(*handle));
  }
  ASSERT_TRUE(spooler.close_printer(*handle));
  EXPECT_EQ(printer.wait_for_documents(2), (std::vector<std::string>{"abc", "abc"}));
}

TEST_F(CupsSpoolerTest, CallsOutOfOrderFailWithoutAJob) {
  auto handle = spooler.open_printer("Receipt");
  ASSERT_TRUE(handle);
  // No document has been started, so writing, starting a page and ending a document all fail.
  EXPECT_FALSE(spooler.write_printer(*handle, kBytes));
  EXPECT_FALSE(spooler.start_page_printer(*handle));
  EXPECT_FALSE(spooler.end_doc_printer(*handle));
  // start_doc_printer is refused for a TEXT datatype, and for RAW with an output file. None of
  // these refusals leave a job on the daemon.
  EXPECT_FALSE(spooler.start_doc_printer(
      *handle, DocInfo{.doc_name = "x", .output_file = std::nullopt, .datatype = "TEXT"}));
  EXPECT_FALSE(spooler.start_doc_printer(
      *handle, DocInfo{.doc_name = "x", .output_file = "/tmp/out", .datatype = "RAW"}));
  EXPECT_TRUE(cups.jobs().empty());
  ASSERT_TRUE(spooler.close_printer(*handle));
  // After close the handle is dead: a second close fails, and so does a write.
  EXPECT_FALSE(spooler.close_printer(*handle));
  EXPECT_FALSE(spooler.write_printer(*handle, kBytes));
}

// Queues of the fixture have no driver: a PDF reaches the device unchanged,
// which the silent-print tests rely on.
TEST_F(CupsSpoolerTest, FixtureQueuePassesAPdfThroughUnchanged) {
  // A small PDF with an empty page tree. Its bytes are compared whole against what the device
  // received.
  const std::string pdf =
      "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
      "2 0 obj<</Type/Pages/Kids[]/Count 0>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";
  // Submits through libcups directly rather than through CupsSpooler, so only the queue's
  // pass-through is tested. The 5000 is the connect timeout in milliseconds.
  http_t* http = httpConnect2(cups.server().c_str(), 0, nullptr, AF_UNSPEC,
                              HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr);
  ASSERT_NE(http, nullptr);
  const int job = cupsCreateJob(http, "Receipt", "pdf", 0, nullptr);
  ASSERT_GT(job, 0) << cupsLastErrorString();
  // CONTINUE means the daemon is ready for data. The final argument of 1 marks this as the job's
  // last document.
  ASSERT_EQ(cupsStartDocument(http, "Receipt", job, "pdf", CUPS_FORMAT_PDF, 1),
            HTTP_STATUS_CONTINUE);
  ASSERT_EQ(cupsWriteRequestData(http, pdf.data(), pdf.size()), HTTP_STATUS_CONTINUE);
  // Any IPP status up to OK_EVENTS_COMPLETE counts as success.
  EXPECT_LE(cupsFinishDocument(http, "Receipt"), IPP_STATUS_OK_EVENTS_COMPLETE)
      << cupsLastErrorString();
  httpClose(http);
  EXPECT_EQ(printer.wait_for_documents(1), std::vector<std::string>{pdf});
}

}  // namespace
}  // namespace fw

namespace fw {
namespace {

// The server is given as host and port, so the spooler must reach the daemon over TCP. Only
// listing is checked, so the queue's device is never printed to.
TEST(CupsSpoolerOverTcp, HostAndPortServerReachesTheDaemon) {
  test_support::CupsDaemon cups({.listen_on_loopback = true});
  ASSERT_TRUE(cups.port());
  cups.add_queue("Receipt", "socket://127.0.0.1:9");
  CupsSpooler spooler("127.0.0.1:" + std::to_string(*cups.port()));
  const auto printers = spooler.enum_printers();
  ASSERT_TRUE(printers) << printers.error();
  ASSERT_EQ(printers->size(), 1u);
  EXPECT_EQ(printers->at(0).name, "Receipt");
}

}  // namespace
}  // namespace fw
