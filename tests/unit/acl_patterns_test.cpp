// Label globs and remote URL patterns of the access list.
#include <gtest/gtest.h>

#include <string>

#include "framework/acl/glob.h"
#include "framework/acl/url_pattern.h"

namespace {

// Matching is case-sensitive and must cover the whole label; "*" matches any run of characters,
// including an empty one, and "?" matches exactly one.
TEST(AclGlob, MatchesLabels) {
  struct Case {
    const char* pattern;
    const char* label;
    bool match;
  };
  // A star inside the label is an ordinary character: "a*" fails on "*" because the label lacks
  // the leading "a", while "*" matches it like any other text.
  const Case cases[] = {
      {"main", "main", true},   {"main", "main2", false},    {"main", "Main", false},
      {"main", "mai", false},   {"main", "", false},         {"*", "", true},
      {"*", "print-42", true},  {"print-*", "print-", true}, {"print-*", "print", false},
      {"m?in", "main", true},   {"m?in", "min", false},      {"*a*b", "xaxxab", true},
      {"*a*b", "xaxxa", false}, {"a*", "*", false},          {"*", "*", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fw::glob_match(c.pattern, c.label), c.match) << c.pattern << " vs " << c.label;
  }
}

// The label holds no "b", so every placement of the four stars fails; a matcher that retried each
// placement would face a vast number of splits of 200000 characters, and the test relies on the
// call returning in ordinary time.
TEST(AclGlob, LongHostileLabelStaysCheap) {
  const std::string label(200000, 'a');
  EXPECT_FALSE(fw::glob_match("*a*a*a*a*b", label));
}

// One URL already split into its components as text; an empty port means no port was written.
struct Url {
  const char* scheme;
  const char* hostname;
  const char* port;
  const char* pathname;
  const char* search;
  const char* hash;
};

// Copies the fields into fw::UrlParts in the same order: scheme, hostname, port, pathname, search
// and hash.
fw::UrlParts parts(const Url& url) {
  return {url.scheme, url.hostname, url.port, url.pathname, url.search, url.hash};
}

TEST(AclUrlPattern, LocalhostOnAnyPort) {
  const auto pattern = fw::UrlPattern::parse("http://localhost:*");
  ASSERT_TRUE(pattern) << pattern.error();
  struct Case {
    Url url;
    bool match;
  };
  // A port of "*" accepts an empty port as well as any number, but scheme and hostname must equal
  // "http" and "localhost" exactly, so a longer host that merely contains "localhost" fails.
  const Case cases[] = {
      {{"http", "localhost", "", "/", "", ""}, true},
      {{"http", "localhost", "5173", "/", "", ""}, true},
      {{"http", "localhost", "3000", "/pos/sale", "a=1&b=2", "top"}, true},
      {{"https", "localhost", "", "/", "", ""}, false},
      {{"http", "127.0.0.1", "", "/", "", ""}, false},
      {{"http", "[::1]", "3000", "/", "", ""}, false},
      {{"http", "localhost.evil.example", "", "/", "", ""}, false},
      {{"http", "evil-localhost", "", "/", "", ""}, false},
      {{"ws", "localhost", "", "/", "", ""}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pattern->matches(parts(c.url)), c.match)
        << c.url.scheme << "://" << c.url.hostname << ":" << c.url.port;
  }
}

// Components left out of the source widen to "*", and so do a bare "/" path, an empty query after
// "?" and an empty fragment after "#"; source() keeps the text exactly as written.
TEST(AclUrlPattern, WideningAndCanonicalForm) {
  struct Case {
    const char* source;
    const char* port;
    const char* pathname;
    const char* search;
    const char* hash;
  };
  const Case cases[] = {
      {"http://localhost:*", "*", "*", "*", "*"},
      {"https://pos.example.com", "", "*", "*", "*"},
      {"https://pos.example.com:443/", "", "*", "*", "*"},  // default port is no port
      {"https://pos.example.com:8443/app/*?#", "8443", "/app/*", "*", "*"},
      {"https://pos.example.com/a?q=1#top", "", "/a", "q=1", "top"},
  };
  for (const auto& c : cases) {
    const auto pattern = fw::UrlPattern::parse(c.source);
    ASSERT_TRUE(pattern) << c.source << ": " << pattern.error();
    EXPECT_EQ(pattern->port().text(), c.port) << c.source;
    EXPECT_EQ(pattern->pathname().text(), c.pathname) << c.source;
    EXPECT_EQ(pattern->search().text(), c.search) << c.source;
    EXPECT_EQ(pattern->hash().text(), c.hash) << c.source;
    EXPECT_EQ(pattern->source(), c.source);
  }
}

TEST(AclUrlPattern, ComponentSyntax) {
  struct Case {
    const char* source;
    Url url;
    bool match;
  };
  // A "*" in the hostname may span dots, but the literal text around it must still be present, so
  // "*.example.com" rejects "example.com"; a pattern with no port matches only a URL with no port,
  // and a pathname without a wildcard must match in full.
  const Case cases[] = {
      // ":name" stops at the component's delimiter and needs one character.
      {"https://:tenant.example.com", {"https", "shop.example.com", "", "/", "", ""}, true},
      {"https://:tenant.example.com", {"https", "a.b.example.com", "", "/", "", ""}, false},
      {"https://:tenant.example.com", {"https", ".example.com", "", "/", "", ""}, false},
      {"https://*.example.com", {"https", "a.b.example.com", "", "/", "", ""}, true},
      {"https://*.example.com", {"https", "example.com", "", "/", "", ""}, false},
      {"https://example.com/items/:id", {"https", "example.com", "", "/items/7", "", ""}, true},
      {"https://example.com/items/:id", {"https", "example.com", "", "/items/7/x", "", ""}, false},
      {"https://example.com/items/*", {"https", "example.com", "", "/items/7/x", "", ""}, true},
      {"https://example.com/a", {"https", "example.com", "", "/a", "x", "y"}, true},
      {"https://example.com/a", {"https", "example.com", "", "/ab", "", ""}, false},
      {"https://EXAMPLE.com", {"https", "example.com", "", "/", "", ""}, true},
      {"HTTPS://example.com", {"https", "example.com", "", "/", "", ""}, true},
      {"https://example.com", {"https", "example.com", "8443", "/", "", ""}, false},
      {"http://[::1]:*", {"http", "[::1]", "8080", "/", "", ""}, true},
      {"http://\\*.example.com", {"http", "*.example.com", "", "/", "", ""}, true},
      {"http://\\*.example.com", {"http", "a.example.com", "", "/", "", ""}, false},
  };
  // Uppercase letters in the pattern's scheme or hostname still match the lowercase URL, and a
  // backslash makes the next "*" literal, so "\\*.example.com" matches only that exact hostname.
  for (const auto& c : cases) {
    const auto pattern = fw::UrlPattern::parse(c.source);
    ASSERT_TRUE(pattern) << c.source << ": " << pattern.error();
    EXPECT_EQ(pattern->matches(parts(c.url)), c.match)
        << c.source << " vs " << c.url.hostname << c.url.pathname;
  }
}

// The path has 20000 "/seg" segments against a pattern with three stars and two named parts;
// without "/end" it must fail and with it succeed, and both calls are expected to return promptly.
TEST(AclUrlPattern, LongPathStaysCheap) {
  const auto pattern = fw::UrlPattern::parse("https://example.com/*/:a/*/:b/*/end");
  ASSERT_TRUE(pattern);
  std::string path;
  for (int i = 0; i < 20000; ++i) path += "/seg";
  EXPECT_FALSE(pattern->matches({"https", "example.com", "", path, "", ""}));
  EXPECT_TRUE(pattern->matches({"https", "example.com", "", path + "/end", "", ""}));
}

// Refused sources include those with no scheme or an empty one, an empty host, credentials,
// regular-expression groups, braced groups, the "+" modifier and a trailing backslash; parse()
// then returns a falsy result whose error() gives the reason.
TEST(AclUrlPattern, RefusesWhatItCannotHonour) {
  for (const char* source :
       {"localhost:*", "//localhost", "://localhost", "http://", "http://user:pw@localhost",
        "http://localhost/(\\d+)", "http://localhost/{a}?", "http://localhost/:id+",
        "http://localhost/a\\"}) {
    EXPECT_FALSE(fw::UrlPattern::parse(source)) << source;
  }
}

}  // namespace
