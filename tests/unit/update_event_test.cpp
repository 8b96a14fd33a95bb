/*
 * Checks UpdateEvent::to_json for every factory. Each result is compact JSON with "kind" first,
 * followed by that kind's own keys in a fixed order. Absent optionals are written as null,
 * newlines and quotes are escaped, and markup-like text passes through unchanged. Text that cannot
 * be encoded yields "{}" instead of partial JSON.
 */
#include "src/commands/updater/update_event.h"

#include <gtest/gtest.h>

namespace {

using velmorika::UpdateEvent;

TEST(UpdateEvent, CompactJsonWithKindFirstAndTheKindsKeysInOrder) {
  struct Case {
    UpdateEvent event;
    const char* json;
  };
  // The progress case uses the largest 64-bit unsigned value for both counters, to show they are
  // written digit for digit.
  const Case cases[] = {
      {UpdateEvent::available("1.2.0", "Line 1\n\"quoted\""),
       R"({"kind":"available","version":"1.2.0","notes":"Line 1\n\"quoted\""})"},
      {UpdateEvent::available("1.2.0", std::nullopt),
       R"({"kind":"available","version":"1.2.0","notes":null})"},
      {UpdateEvent::downloading("1.2.0"), R"({"kind":"downloading","version":"1.2.0"})"},
      {UpdateEvent::progress(18446744073709551615ull, 18446744073709551615ull),
       R"({"kind":"progress","downloaded":18446744073709551615,"total":18446744073709551615})"},
      {UpdateEvent::progress(16384, std::nullopt),
       R"({"kind":"progress","downloaded":16384,"total":null})"},
      {UpdateEvent::downloaded_version("1.2.0"), R"({"kind":"downloaded","version":"1.2.0"})"},
      {UpdateEvent::installing("1.2.0"), R"({"kind":"installing","version":"1.2.0"})"},
      {UpdateEvent::up_to_date(), R"({"kind":"upToDate"})"},
      {UpdateEvent::failed("</script><b>x</b>"),
       R"({"kind":"error","message":"</script><b>x</b>"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.event.to_json(), c.json);
}

TEST(UpdateEvent, TextThatCannotBeWrittenGivesAnEmptyObject) {
  // One unwritable byte turns the whole result into an empty object, not a truncated one.
  EXPECT_EQ(UpdateEvent::failed("bad \xff byte").to_json(), "{}");
}

}  // namespace
