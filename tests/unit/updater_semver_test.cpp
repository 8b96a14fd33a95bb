/*
 * Tests SemVer::parse, to_string, compare_precedence and is_newer. The v() helper parses and
 * records a failure without stopping the test. Every ordering case is checked in both directions,
 * and build metadata is shown to have no effect on precedence.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/updater/semver.h"

namespace {

fw::SemVer v(const char* text) {
  auto parsed = fw::SemVer::parse(text);
  EXPECT_TRUE(parsed.has_value()) << text << ": " << (parsed ? "" : parsed.error());
  // A default SemVer lets the remaining comparisons run after a parse failure has been reported.
  return parsed.value_or(fw::SemVer{});
}

TEST(SemVer, ParsesAndWritesBackTheCanonicalText) {
  for (const char* text : {"1.1.29", "0.0.0", "1.0.0-alpha.1", "1.0.0+build.5",
                           "10.20.30-rc.1+exp.sha.5114f85", "1.0.0-0A.is.legal"}) {
    EXPECT_EQ(v(text).to_string(), text);
  }
  // A leading "v" is accepted on input but dropped when the version is written back.
  EXPECT_EQ(v("v2.0.1").to_string(), "2.0.1");
}

TEST(SemVer, RejectsMalformedVersions) {
  // The rejected inputs include missing or extra parts, leading zeros in numeric parts, empty
  // identifiers, an underscore, a leading space and a number too large to hold.
  for (const char* text :
       {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.02.3", "1.2.-3", "1.2.3-", "1.2.3-01", "1.2.3-a..b",
        "1.2.3+", "1.2.3-a_b", "a.b.c", " 1.2.3", "99999999999999999999.0.0"}) {
    EXPECT_FALSE(fw::SemVer::parse(text).has_value()) << text;
  }
}

TEST(SemVer, PrecedenceFollowsSemver2) {
  // Each is lower than the next: the example chain of semver 2.0 plus numbers
  // that compare wrongly as text.
  std::vector<const char*> ascending = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta",
                                        "1.0.0-beta",  "1.0.0-beta.2",  "1.0.0-beta.11",
                                        "1.0.0-rc.1",  "1.0.0",         "1.0.1",
                                        "1.2.0",       "1.10.0",        "2.0.0",
                                        "10.0.0"};
  // Each adjacent pair is checked both ways, so equal precedence would fail as well as a reversed
  // order.
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
    EXPECT_TRUE(fw::is_newer(v(ascending[i + 1]), v(ascending[i])))
        << ascending[i + 1] << " > " << ascending[i];
    EXPECT_FALSE(fw::is_newer(v(ascending[i]), v(ascending[i + 1])));
  }
}

TEST(SemVer, BuildMetadataDoesNotCount) {
  EXPECT_EQ(fw::compare_precedence(v("1.0.0+a"), v("1.0.0+b")), std::strong_ordering::equal);
  // Build metadata is ignored, so "+2" does not make the version newer.
  EXPECT_FALSE(fw::is_newer(v("1.1.29+2"), v("1.1.29")));
}

}  // namespace
