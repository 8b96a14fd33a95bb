/*
 * Table-driven tests for normalize_pos_origin, which returns either a canonical origin or one of
 * four fixed error texts. One shared case table feeds two tests. The first compares each input's
 * result with the table. The second feeds every accepted result back in and expects the same
 * origin, so canonical output is a fixed point.
 */
#include "src/commands/network/pos_origin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmorika {
namespace {

// accepted decides whether expected is compared with the value or with the error.
struct Case {
  std::string input;
  std::string expected;  // The origin, or the error text.
  bool accepted;
};

// The error texts are built from the library's own constants, so the table follows any change in
// their wording.
const std::string kHttps(kPosUrlMustUseHttps);
const std::string kInvalid(kInvalidPosUrl);
const std::string kCredentials(kPosUrlNeedsPublicHost);
const std::string kDeepLink(kPosUrlIsDeepLink);

const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      // Whitespace trimmed by Unicode White_Space, inner text untouched.
      {"  https://pos.example.com/\n", "https://pos.example.com", true},
      {"\xC2\xA0\xE3\x80\x80https://pos.example.com\xE2\x80\xA8\xC2\x85", "https://pos.example.com",
       true},
      // Canonical form: case, default port, trailing slash.
      {"HTTPS://POS.Example.COM", "https://pos.example.com", true},
      {"https://pos.example.com:443", "https://pos.example.com", true},
      {"https://pos.example.com:8443/", "https://pos.example.com:8443", true},
      {"https://pos.example.com/?tenant=4#top", "https://pos.example.com", true},
      {"https://b\xC3\xBC"
       "cher.example",
       "https://xn--bcher-kva.example", true},
      // Loopback: judged on the parsed host.
      {"http://localhost:5173", "http://localhost:5173", true},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080", true},
      {"http://[::1]:3000", "http://[::1]:3000", true},
      {"http://LOCALHOST:5173", "http://localhost:5173", true},
      {"http://127.1", "http://127.0.0.1", true},
      {"http://0x7f.0.0.1:80/", "http://127.0.0.1", true},
      {"http://[0:0:0:0:0:0:0:1]", "http://[::1]", true},
      {"http://127.0.0.2", kHttps, false},
      {"http://0.0.0.0", kHttps, false},
      {"http://localhost.", kHttps, false},
      {"http://192.168.1.10", kHttps, false},
      {"http://pos.example.com", kHttps, false},
      {"https://localhost", "https://localhost", true},
      {"https://192.168.1.10", "https://192.168.1.10", true},
      // Not URLs, or the wrong scheme.
      {"pos.example.com", kInvalid, false},
      {"localhost:8080", kHttps, false},
      {"ftp://pos.example.com", kHttps, false},
      {"ws://localhost", kHttps, false},
      {"file:///etc/passwd", kHttps, false},
      {"data:text/html,hi", kHttps, false},
      {"", kInvalid, false},
      {" \t\r\n\xE2\x80\x80", kInvalid, false},
      {"\xEF\xBB\xBFhttps://pos.example.com", kInvalid, false},
      {"https://", kInvalid, false},
      {"https://pos.exa mple.com", kInvalid, false},
      {"https://\xFF\xFE.example", kInvalid, false},
      // Credentials; the scheme test comes first, the path test after.
      {"http://user@pos.example.com/shop", kHttps, false},
      {"https://user@pos.example.com/shop", kCredentials, false},
      {"https://:secret@pos.example.com", kCredentials, false},
      {"https://@pos.example.com", "https://pos.example.com", true},
      {"https://:@pos.example.com", "https://pos.example.com", true},
      // Deep links.
      {"https://pos.example.com/shop", kDeepLink, false},
      {"https://pos.example.com//", kDeepLink, false},
      {"https://pos.example.com/index.html", kDeepLink, false},
  };
  return table;
}

TEST(NormalizePosOrigin, EdgeCases) {
  for (const auto& c : cases()) {
    // On a wrong outcome, the message prints the other side of the result to show what came back
    // instead.
    const auto result = normalize_pos_origin(c.input);
    if (c.accepted) {
      ASSERT_TRUE(result.has_value()) << c.input << " -> " << result.error();
      EXPECT_EQ(*result, c.expected) << c.input;
    } else {
      ASSERT_FALSE(result.has_value()) << c.input << " -> " << *result;
      EXPECT_EQ(result.error(), c.expected) << c.input;
    }
  }
}

TEST(NormalizePosOrigin, IsIdempotentOnItsResults) {
  for (const auto& c : cases()) {
    const auto first = normalize_pos_origin(c.input);
    // Rejected inputs are skipped; only accepted origins are normalized a second time.
    if (!first) continue;
    const auto second = normalize_pos_origin(*first);
    ASSERT_TRUE(second.has_value()) << *first;
    EXPECT_EQ(*second, *first);
  }
}

}  // namespace
}  // namespace velmorika
