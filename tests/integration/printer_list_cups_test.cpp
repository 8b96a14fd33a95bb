// list_printers and the default printer through the CUPS spooler on a
// private daemon.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "framework/spooler/cups_spooler.h"
#include "src/commands/print/default_printer_name.h"
#include "src/commands/print/list_printers.h"
#include "tests/support/cups_daemon.h"

namespace velmorika {
namespace {

using test_support::CupsDaemon;

class PrinterListOnCups : public ::testing::Test {
 protected:
  // Points this process at the test's own daemon before any test body queries the spooler.
  void SetUp() override { cups.use_in_this_process(); }

  // Dumps the list as JSON with keys name, description, isDefault.
  std::string listed() { return to_json(list_printers(spooler)).dump(); }

  CupsDaemon cups;
  fw::CupsSpooler spooler;
};

TEST_F(PrinterListOnCups, TwoQueuesInCupsOrderWithTheDefaultMarked) {
  // Queues are added Receipt first, yet the list has Kitchen first, so the list does not follow
  // the order of adding.
  cups.add_queue("Receipt", "socket://127.0.0.1:9");
  cups.add_queue("Kitchen", "socket://127.0.0.1:9");
  cups.set_default("Receipt");
  EXPECT_EQ(listed(), R"([{"name":"Kitchen","description":"","isDefault":false},)"
                      R"({"name":"Receipt","description":"","isDefault":true}])");
}

TEST_F(PrinterListOnCups, NoQueuesGiveAnEmptyArray) { EXPECT_EQ(listed(), "[]"); }

// An unreachable spooler gives an empty list and no default rather than an error.
TEST_F(PrinterListOnCups, StoppedDaemonGivesAnEmptyArray) {
  cups.add_queue("Receipt", "socket://127.0.0.1:9");
  cups.set_default("Receipt");
  cups.stop();
  EXPECT_EQ(listed(), "[]");
  EXPECT_EQ(default_printer_name(spooler), std::nullopt);
}

// The user's choice wins over the server's default, as in every CUPS client.
TEST_F(PrinterListOnCups, UserDefaultFollowsCupsRules) {
  for (const char* name : {"Receipt", "Kitchen", "Bar"}) {
    cups.add_queue(name, "socket://127.0.0.1:9");
  }
  cups.set_default("Receipt");
  EXPECT_EQ(default_printer_name(spooler), "Receipt");

  // A Default line in the user's ~/.cups/lpoptions overrides the server's default.
  const auto lpoptions = std::filesystem::path(getenv("HOME")) / ".cups" / "lpoptions";
  std::filesystem::create_directories(lpoptions.parent_path());
  std::ofstream(lpoptions) << "Default Bar\n";
  EXPECT_EQ(default_printer_name(spooler), "Bar");

  // PRINTER wins over the lpoptions file.
  setenv("PRINTER", "Kitchen", 1);
  EXPECT_EQ(default_printer_name(spooler), "Kitchen");
  setenv("LPDEST", "Receipt", 1);  // LPDEST comes before PRINTER
  EXPECT_EQ(default_printer_name(spooler), "Receipt");

  // A user default naming no queue means no default at all.
  setenv("LPDEST", "Gone", 1);
  EXPECT_EQ(default_printer_name(spooler), std::nullopt);
  // The list agrees with default_printer_name and marks no queue as default.
  const auto printers = list_printers(spooler);
  EXPECT_TRUE(std::none_of(printers.begin(), printers.end(),
                           [](const PrinterInfo& p) { return p.is_default; }));
}

}  // namespace
}  // namespace velmorika
