#include "tests/support/url_suite.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "tests/support/paths.h"

namespace test_support {

namespace {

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

}  // namespace

nlohmann::json load_url_suite() {
  std::ifstream file(test_support::test_data_dir() / "urltestdata.json");
  if (!file) throw std::runtime_error("urltestdata.json not found");
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return nlohmann::json::parse(replace_lone_surrogates(text));
}

}  // namespace test_support
