// kick_drawer over the recording spooler: the exact spooler calls of each
// path and every failure text.
#include "src/commands/print/kick_drawer.h"

#include <gtest/gtest.h>

#include "tests/support/fake_spooler.h"

namespace velmorika {
namespace {

using test_support::FakeSpooler;
using Call = FakeSpooler::Call;
using Calls = std::vector<std::string>;

// The full call sequence for one job on Receipt, each entry the call name and its arguments; the
// write entry is the hex of the bytes passed, and closing the printer comes last.
const Calls kFullJob{"open_printer:Receipt", "start_doc_printer:Cash Drawer:RAW",
                     "start_page_printer",   "write_printer:1b700019fa",
                     "end_page_printer",     "end_doc_printer",
                     "close_printer"};

// Two printers and no default, so any default lookup here answers none.
FakeSpooler spooler_with_receipt() {
  FakeSpooler spooler;
  spooler.printers = {"Receipt", "Kitchen"};
  return spooler;
}

// A named printer skips the default lookup even though one is set; an open_count of zero
// afterwards shows no printer handle left open.
TEST(KickDrawer, NamedPrinterGetsOneRawPulseJob) {
  FakeSpooler spooler = spooler_with_receipt();
  spooler.default_name = "Kitchen";
  const auto result = kick_drawer(spooler, "Receipt");
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->to_wire(), R"({"ok":true,"printer":"Receipt","error":null})");
  EXPECT_EQ(spooler.calls, kFullJob);  // the default is not even looked up
  EXPECT_EQ(spooler.written, std::vector<std::uint8_t>({0x1B, 0x70, 0x00, 0x19, 0xFA}));
  EXPECT_EQ(spooler.open_count, 0);
}

// Each argument is blank once trimmed, the non-ASCII escapes included, so the default is asked
// first and then the full job runs.
TEST(KickDrawer, AbsentOrBlankArgumentUsesTheDefaultPrinter) {
  const std::optional<std::string> arguments[] = {
      std::nullopt, "", "   ", " \t\r\n", "\u00A0\u2003\u3000",
  };
  for (const auto& argument : arguments) {
    SCOPED_TRACE(argument.value_or("<absent>"));
    FakeSpooler spooler = spooler_with_receipt();
    spooler.default_name = "Receipt";
    const auto result = kick_drawer(spooler, argument);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->printer, "Receipt");
    Calls expected{"default_printer"};
    expected.insert(expected.end(), kFullJob.begin(), kFullJob.end());
    EXPECT_EQ(spooler.calls, expected);
  }
}

// With a blank argument and no default, the only spooler call is the default lookup and no printer
// is opened.
TEST(KickDrawer, NoArgumentAndNoDefaultAsksNothingButTheDefault) {
  FakeSpooler spooler = spooler_with_receipt();
  const auto result = kick_drawer(spooler, "  ");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "No printer selected for the cash drawer");
  EXPECT_EQ(spooler.calls, Calls{"default_printer"});
}

// The name is not trimmed: ' Receipt ' is opened as given, fails, and the error quotes it with its
// spaces.
TEST(KickDrawer, NameWithSurroundingSpacesIsUsedAndQuotedAsGiven) {
  FakeSpooler spooler = spooler_with_receipt();
  const auto result = kick_drawer(spooler, " Receipt ");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Could not open printer ' Receipt '");
  EXPECT_EQ(spooler.calls, Calls{"open_printer: Receipt "});
}

// No printers exist, so the default named by the spooler fails to open and its name appears in the
// error.
TEST(KickDrawer, DefaultThatCannotBeOpenedIsNamedInTheError) {
  FakeSpooler spooler;
  spooler.default_name = "Gone";
  const auto result = kick_drawer(spooler, std::nullopt);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Could not open printer 'Gone'");
}

// One spooler call made to fail, the error text expected (none when the command still succeeds)
// and the exact calls expected.
struct FailureCase {
  const char* name;
  Call failing;
  std::optional<std::string> error;  // none: the command still succeeds
  Calls calls;
};

// A refused start of the document stops the job but still closes the printer; write and
// end-of-document failures let the remaining calls run and then fail the command; page and close
// failures are ignored.
TEST(KickDrawer, SpoolerFailuresEndAsTheRightTextWithThePrinterClosed) {
  const FailureCase cases[] = {
      {"start doc",
       Call::kStartDoc,
       "StartDocPrinter failed",
       {"open_printer:Receipt", "start_doc_printer:Cash Drawer:RAW", "close_printer"}},
      {"write", Call::kWrite, "WritePrinter failed", kFullJob},
      // Ending the document is where the job is handed over; a refusal there
      // means the drawer does not open.
      {"end doc", Call::kEndDoc, "EndDocPrinter failed", kFullJob},
      {"start page", Call::kStartPage, std::nullopt, kFullJob},
      {"end page", Call::kEndPage, std::nullopt, kFullJob},
      {"close", Call::kClose, std::nullopt, kFullJob},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSpooler spooler = spooler_with_receipt();
    spooler.failing = {c.failing};
    const auto result = kick_drawer(spooler, "Receipt");
    if (c.error) {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error(), *c.error);
    } else {
      ASSERT_TRUE(result) << result.error();
      EXPECT_EQ(result->printer, "Receipt");
    }
    EXPECT_EQ(spooler.calls, c.calls);
    // Every case, failing or not, leaves no printer handle open.
    EXPECT_EQ(spooler.open_count, 0);
  }
}

}  // namespace
}  // namespace velmorika
