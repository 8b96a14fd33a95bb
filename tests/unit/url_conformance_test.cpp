// Runs every case of the web platform's URL test suite against fw::Url.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "framework/url/url.h"
#include "tests/support/url_suite.h"

namespace {

using nlohmann::json;

// Cases this parser is known to get wrong, with the reason. Keyed by input.
const std::map<std::string, std::string>& known_failures() {
  // An empty list means every case must pass. A listed case that passes also fails the test, so
  // the list cannot go stale.
  static const std::map<std::string, std::string> failures = {};
  return failures;
}

// Returns the first mismatch as text, or "" when the case passes.
std::string check_case(const json& entry) {
  const std::string input = entry.at("input");
  std::optional<fw::Url> base;
  // With no base or a null base, the input is parsed on its own. A base that does not parse is
  // reported as a mismatch.
  if (entry.contains("base") && !entry.at("base").is_null()) {
    base = fw::Url::parse(entry.at("base").get<std::string>());
    if (!base) return "base did not parse";
  }
  auto url = fw::Url::parse(input, base ? &*base : nullptr);
  // A case that expects failure passes only when parsing fails. Otherwise the unexpected href is
  // reported.
  if (entry.value("failure", false)) {
    return url ? "parsed, expected failure: " + url->href() : "";
  }
  if (!url) return "failed to parse";
  const std::pair<const char*, std::string> fields[] = {
      {"href", url->href()},         {"protocol", url->protocol()}, {"username", url->username()},
      {"password", url->password()}, {"host", url->host()},         {"hostname", url->hostname()},
      {"port", url->port()},         {"pathname", url->pathname()}, {"search", url->search()},
      {"hash", url->hash()},         {"origin", url->origin()},
  };
  for (const auto& [name, actual] : fields) {
    // Only fields that the entry lists are compared, and the first difference found is returned.
    if (!entry.contains(name)) continue;
    const std::string expected = entry.at(name);
    if (actual != expected) {
      return std::string(name) + ": got \"" + actual + "\", want \"" + expected + "\"";
    }
  }
  return "";
}

TEST(UrlConformance, EveryCaseOfTheSuite) {
  const json suite = test_support::load_url_suite();
  int total = 0;
  int passed = 0;
  for (const auto& entry : suite) {
    // Non-object entries are skipped and are not counted in total.
    if (!entry.is_object()) continue;  // Strings are comments.
    ++total;
    const std::string input = entry.at("input");
    const std::string problem = check_case(entry);
    // A failure is acceptable only when its input is listed. A passing case must not be listed.
    const bool known = known_failures().contains(input);
    if (problem.empty()) {
      ++passed;
      EXPECT_FALSE(known) << "listed as a known failure but passes: " << input;
    } else {
      EXPECT_TRUE(known) << "input: " << json(input).dump()
                         << " base: " << entry.value("base", json()).dump() << "\n  " << problem;
    }
  }
  std::printf("URL suite: %d of %d cases pass\n", passed, total);
  // The number of object cases is pinned, so a different or truncated suite fails here.
  EXPECT_EQ(total, 682 - 81);
}

}  // namespace
