// list_printers and default_printer_name over the recording spooler.
#include "src/commands/print/list_printers.h"

#include <gtest/gtest.h>

#include "src/commands/print/default_printer_name.h"
#include "tests/support/fake_spooler.h"

namespace velmorika {
namespace {

using test_support::FakeSpooler;

// Serialises the list to JSON text so the tests compare names, descriptions and default flags
// exactly.
std::string listed(FakeSpooler& spooler) { return to_json(list_printers(spooler)).dump(); }

// The match is case-sensitive, so only the second Receipt is the default; the default is asked
// before the printers are enumerated, and the spooler's order is kept.
TEST(ListPrinters, MarksExactlyTheDefaultInTheSpoolersOrder) {
  FakeSpooler spooler;
  spooler.printers = {"Kitchen", "receipt", "Receipt"};
  spooler.default_name = "Receipt";
  EXPECT_EQ(listed(spooler), R"([{"name":"Kitchen","description":"","isDefault":false},)"
                             R"({"name":"receipt","description":"","isDefault":false},)"
                             R"({"name":"Receipt","description":"","isDefault":true}])");
  EXPECT_EQ(spooler.calls, (std::vector<std::string>{"default_printer", "enum_printers"}));
}

// No printers and a failing enumeration both give an empty array rather than an error.
TEST(ListPrinters, EmptyOrFailingSpoolerGivesAnEmptyArray) {
  FakeSpooler none;
  EXPECT_EQ(listed(none), "[]");
  FakeSpooler failing;
  failing.printers = {"Receipt"};
  failing.failing = {FakeSpooler::Call::kEnumPrinters};
  EXPECT_EQ(listed(failing), "[]");
}

TEST(ListPrinters, NoDefaultMarksNone) {
  FakeSpooler spooler;
  spooler.printers = {"A", "B"};
  for (const PrinterInfo& info : list_printers(spooler)) EXPECT_FALSE(info.is_default);
}

// The name that is not valid UTF-8 becomes empty, while the valid one is kept as written.
TEST(ListPrinters, NameThatIsNotValidTextBecomesEmpty) {
  FakeSpooler spooler;
  spooler.printers = {"Bad\xC3", "Caf\xC3\xA9"};
  EXPECT_EQ(listed(spooler), R"([{"name":"","description":"","isDefault":false},)"
                             R"({"name":"Café","description":"","isDefault":false}])");
}

// Trailing NULs are cut, a lone NUL leaves nothing and so no name, an invalid byte becomes the
// replacement character, and surrounding spaces are kept.
TEST(DefaultPrinterName, CleansWhatTheSpoolerReports) {
  struct Case {
    std::optional<std::string> reported;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt},
      {"Receipt", "Receipt"},
      {std::string("Receipt\0\0", 9), "Receipt"},
      {std::string("\0", 1), std::nullopt},
      {"R\xFF"
       "ceipt",
       "R\uFFFD"
       "ceipt"},
      {" Spaced ", " Spaced "},
  };
  for (const Case& c : cases) {
    FakeSpooler spooler;
    spooler.default_name = c.reported;
    EXPECT_EQ(default_printer_name(spooler), c.expected) << c.reported.value_or("<none>");
  }
}

// A failed lookup gives no name even though the spooler holds one.
TEST(DefaultPrinterName, FailedLookupIsNone) {
  FakeSpooler spooler;
  spooler.default_name = "Receipt";
  spooler.failing = {FakeSpooler::Call::kDefaultPrinter};
  EXPECT_EQ(default_printer_name(spooler), std::nullopt);
}

// The default is cleaned of its trailing NUL before the comparison, so it still matches the listed
// Receipt.
TEST(ListPrinters, DefaultWithTrailingNulsStillMatches) {
  FakeSpooler spooler;
  spooler.printers = {"Receipt"};
  spooler.default_name = std::string("Receipt\0", 8);
  EXPECT_TRUE(list_printers(spooler).at(0).is_default);
}

}  // namespace
}  // namespace velmorika
