/*
 * Tests parse_release_manifest and fill_endpoint_placeholders. version, notes and pub_date come
 * from the top level. url and signature come from the entry under "platforms" named by the given
 * key, or from the top level when there is no "platforms". Each parse error names the field or
 * platform at fault. Placeholders are filled both in {{name}} form and in percent-encoded form,
 * and the values themselves are percent-encoded.
 */
#include <gtest/gtest.h>

#include "framework/updater/release_manifest.h"

namespace {

// This is the key looked up inside "platforms" for every manifest in these tests.
constexpr const char* kKey = "linux-x86_64";

TEST(ReleaseManifest, PlatformEntryWinsOverTopLevel) {
  auto m = fw::parse_release_manifest(
      R"({"version":"1.2.0","notes":"Fixes","pub_date":"2026-01-01T00:00:00Z",
    "url":"https://top/x","signature":"topsig",
    "platforms":{"windows-x86_64":{"url":"https://win","signature":"w"},
                 "linux-x86_64":{"url":"https://lin","signature":"l"}}})",
      kKey);
  ASSERT_TRUE(m) << m.error();
  EXPECT_EQ(m->version_text, "1.2.0");
  EXPECT_EQ(m->notes, "Fixes");
  EXPECT_EQ(m->pub_date, "2026-01-01T00:00:00Z");
  EXPECT_EQ(m->url, "https://lin");
  EXPECT_EQ(m->signature, "l");
}

TEST(ReleaseManifest, TopLevelEntryWithoutPlatformsAndNotes) {
  // A leading "v" on the version is accepted, and leaving out "notes" gives nullopt rather than an
  // empty string.
  auto m = fw::parse_release_manifest(R"({"version":"v1.2.0","url":"https://top","signature":"s"})",
                                      kKey);
  ASSERT_TRUE(m) << m.error();
  EXPECT_EQ(m->notes, std::nullopt);
  EXPECT_EQ(m->url, "https://top");
}

TEST(ReleaseManifest, ErrorsNameWhatIsMissing) {
  struct Case {
    const char* json;
    const char* expected_part;
  };
  // Only a substring of each error message is checked. Once "platforms" is present, a missing key
  // or field is reported together with the platform name.
  const Case cases[] = {
      {R"(not json)", "not valid JSON"},
      {R"([1])", "not an object"},
      {R"({"url":"u","signature":"s"})", "\"version\""},
      {R"({"version":"1.x","url":"u","signature":"s"})", "invalid version"},
      {R"({"version":"1.0.0","signature":"s"})", "lacks \"url\""},
      {R"({"version":"1.0.0","url":"u"})", "lacks \"signature\""},
      {R"({"version":"1.0.0","platforms":{"windows-x86_64":{"url":"u","signature":"s"}}})",
       "\"linux-x86_64\" was not found"},
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"u"}}})",
       "lacks \"signature\" for the platform \"linux-x86_64\""},
      {R"({"version":"1.0.0","notes":5,"url":"u","signature":"s"})", "\"notes\" is not a string"},
  };
  for (const auto& c : cases) {
    auto m = fw::parse_release_manifest(c.json, kKey);
    ASSERT_FALSE(m) << c.json;
    EXPECT_NE(m.error().find(c.expected_part), std::string::npos) << m.error();
  }
}

TEST(EndpointPlaceholders, FillsPlainAndPercentEncodedForms) {
  fw::EndpointValues values{"1.1.29-rc.1+b", "linux", "x86_64", "nsis"};
  // The "+" in the version becomes %2B, while the other values contain nothing to encode.
  EXPECT_EQ(fw::fill_endpoint_placeholders(
                "https://h/{{target}}/{{arch}}/{{current_version}}?b={{bundle_type}}", values),
            "https://h/linux/x86_64/1.1.29-rc.1%2Bb?b=nsis");
  // The braces may be percent-encoded in either hex case and are still recognized as placeholders.
  EXPECT_EQ(
      fw::fill_endpoint_placeholders(
          "https://h/%7B%7Btarget%7D%7D/%7b%7barch%7d%7d/%7B%7Bcurrent_version%7D%7D", values),
      "https://h/linux/x86_64/1.1.29-rc.1%2Bb");
  // A URL without placeholders comes back unchanged.
  EXPECT_EQ(fw::fill_endpoint_placeholders("https://h/latest.json", values),
            "https://h/latest.json");
}

TEST(EndpointPlaceholders, ValuesCannotChangeTheUrlStructure) {
  // "/", "?" and "#" in a value are encoded, so the version stays inside a single path segment and
  // cannot add a query or fragment.
  fw::EndpointValues values{"1.0.0/../../x?y#z", "linux", "x86_64", ""};
  EXPECT_EQ(fw::fill_endpoint_placeholders("https://h/{{current_version}}", values),
            "https://h/1.0.0%2F..%2F..%2Fx%3Fy%23z");
}

}  // namespace
