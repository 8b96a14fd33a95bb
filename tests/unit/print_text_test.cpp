// The text rules of the print commands: blank printer arguments, spooler
// names that are not valid UTF-8, and the reply's JSON form.
#include <gtest/gtest.h>

#include "framework/utf8.h"
#include "src/commands/print/print_result.h"
#include "src/commands/print/printer_argument.h"
#include "src/commands/print/unicode_text.h"

namespace velmorika {
namespace {

// usable_printer_argument returns nothing for absent, empty or whitespace-only text, where
// whitespace means Unicode White_Space and not only ASCII. Text with any other character, even
// bytes that are not UTF-8, comes back whole, spaces included.
TEST(PrinterArgument, BlankMeansDefaultAnythingElseIsKeptWhole) {
  struct Case {
    std::optional<std::string> argument;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {" \t\n\v\f\r", std::nullopt},
      {"\u0085\u00A0\u1680\u2000\u200A\u2028\u2029\u202F\u205F\u3000", std::nullopt},
      {"\u200B", "\u200B"},  // zero-width space is not White_Space
      {" Receipt ", " Receipt "},
      {"\u3000Receipt", "\u3000Receipt"},
      {"\xFF", "\xFF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(usable_printer_argument(c.argument), c.expected) << c.argument.value_or("<absent>");
  }
}

// utf8_or_empty returns the text only when all of it is well-formed. Each bad input empties the
// whole result instead of trimming the bad part.
TEST(Utf8, StrictReadingRejectsTheWholeName) {
  EXPECT_EQ(utf8_or_empty("Caf\xC3\xA9 \xF0\x9F\x96\xA8"), "Caf\xC3\xA9 \xF0\x9F\x96\xA8");
  for (const char* bad : {"\xC3", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "a\x80"}) {
    EXPECT_EQ(utf8_or_empty(bad), "") << bad;
  }
}

TEST(Utf8, LossyReadingReplacesEachBrokenSequence) {
  // Valid text passes through unchanged, and each invalid position gets its own U+FFFD. The
  // replacement count therefore depends on how the bytes break, not on the byte count.
  EXPECT_EQ(fw::utf8_lossy("ok"), "ok");
  EXPECT_EQ(fw::utf8_lossy("a\xFF"
                       "b"),
            "a\uFFFD"
            "b");
  EXPECT_EQ(fw::utf8_lossy("\xE2\x82"), "\uFFFD");                  // truncated: one subpart
  EXPECT_EQ(fw::utf8_lossy("\xED\xA0\x80"), "\uFFFD\uFFFD\uFFFD");  // a surrogate
}

// to_wire writes ok, printer and error in that order with no spaces. printer is null when absent,
// and a quote in the name is escaped.
TEST(PrintResult, WireFormIsCompactWithFixedKeyOrder) {
  EXPECT_EQ(print_succeeded("Receipt").to_wire(),
            R"({"ok":true,"printer":"Receipt","error":null})");
  EXPECT_EQ(print_succeeded(std::nullopt).to_wire(), R"({"ok":true,"printer":null,"error":null})");
  EXPECT_EQ(print_succeeded("a\"b").to_wire(), R"({"ok":true,"printer":"a\"b","error":null})");
}

}  // namespace
}  // namespace velmorika
