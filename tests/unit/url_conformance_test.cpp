// Runs every case of the web platform's URL test suite against fw::Url.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "framework/url/url.h"
#include "tests/support/paths.h"

namespace {

using nlohmann::json;

// Cases this parser is known to get wrong, with the reason. Keyed by input.
const std::map<std::string, std::string>& known_failures() {
  static const std::map<std::string, std::string> failures = {};
  return failures;
}

unsigned escape_value(const std::string& text, std::size_t at) {
  return static_cast<unsigned>(std::stoul(text.substr(at + 2, 4), nullptr, 16));
}

bool is_unicode_escape(const std::string& text, std::size_t at) {
  return at + 6 <= text.size() && text[at] == '\\' && text[at + 1] == 'u';
}

// The suite is written for JavaScript strings, which may hold lone
// surrogates; a page hands those to the parser as U+FFFD, so do the same
// before the JSON reader (which rejects them) sees the text.
std::string replace_lone_surrogates(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out.push_back(text[i]);
      continue;
    }
    if (!is_unicode_escape(text, i)) {
      out.append(text, i, 2);
      ++i;
      continue;
    }
    const unsigned unit = escape_value(text, i);
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    if (high && is_unicode_escape(text, i + 6) && escape_value(text, i + 6) >= 0xDC00 &&
        escape_value(text, i + 6) <= 0xDFFF) {
      out.append(text, i, 12);
      i += 11;
    } else if (high || low) {
      out += "\\uFFFD";
      i += 5;
    } else {
      out.append(text, i, 6);
      i += 5;
    }
  }
  return out;
}

json load_suite() {
  std::ifstream file(test_support::shared_data_dir() / "urltestdata.json");
  EXPECT_TRUE(file.good()) << "urltestdata.json not found";
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return json::parse(replace_lone_surrogates(text));
}

// Returns the first mismatch as text, or "" when the case passes.
std::string check_case(const json& entry) {
  const std::string input = entry.at("input");
  std::optional<fw::Url> base;
  if (entry.contains("base") && !entry.at("base").is_null()) {
    base = fw::Url::parse(entry.at("base").get<std::string>());
    if (!base) return "base did not parse";
  }
  auto url = fw::Url::parse(input, base ? &*base : nullptr);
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
    if (!entry.contains(name)) continue;
    const std::string expected = entry.at(name);
    if (actual != expected) {
      return std::string(name) + ": got \"" + actual + "\", want \"" + expected + "\"";
    }
  }
  return "";
}

TEST(UrlConformance, EveryCaseOfTheSuite) {
  const json suite = load_suite();
  int total = 0;
  int passed = 0;
  for (const auto& entry : suite) {
    if (!entry.is_object()) continue;  // Strings are comments.
    ++total;
    const std::string input = entry.at("input");
    const std::string problem = check_case(entry);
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
  EXPECT_EQ(total, 682 - 81);
}

}  // namespace
