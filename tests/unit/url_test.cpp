// What the URL suite doesn't reach: the setters, the typed getters and bytes
// that are not UTF-8.
#include "framework/url/url.h"

#include <gtest/gtest.h>

namespace fw {
namespace {

Url parsed(std::string_view text) {
  auto url = Url::parse(text);
  EXPECT_TRUE(url.has_value()) << text;
  return url.value_or(*Url::parse("about:blank"));
}

TEST(Url, SettersReparseTheirComponent) {
  Url url = parsed("https://pos.example.com:8443/a/b?x=1#top");
  url.set_pathname("/c d/../e");
  url.set_search("?q=\"1\"");
  url.set_hash("frag ment");
  EXPECT_EQ(url.href(), "https://pos.example.com:8443/e?q=%221%22#frag%20ment");

  url.set_pathname("");
  url.set_search("");
  url.set_hash("");
  // Special schemes keep a single "/" for an empty path.
  EXPECT_EQ(url.href(), "https://pos.example.com:8443/");
  EXPECT_EQ(url.search(), "");
  EXPECT_EQ(url.hash(), "");
}

TEST(Url, SettersOnOpaquePaths) {
  Url url = parsed("mailto:ab c #x");
  EXPECT_TRUE(url.has_opaque_path());
  url.set_pathname("/ignored");
  EXPECT_EQ(url.pathname(), "ab c ");
  // Removing the fragment must not leave a trailing space that would be
  // lost on the next parse.
  url.set_hash("");
  EXPECT_EQ(url.href(), "mailto:ab c");
  EXPECT_EQ(Url::parse(url.href())->href(), url.href());
}

TEST(Url, TypedGetters) {
  Url url = parsed("wss://[::1]:9000/");
  EXPECT_EQ(url.port_number(), 9000);
  EXPECT_EQ(url.hostname(), "[::1]");
  EXPECT_EQ(url.origin(), "wss://[::1]:9000");
  EXPECT_TRUE(url.is_special());
  EXPECT_EQ(parsed("http://h:80/").port_number(), std::nullopt);
  EXPECT_FALSE(parsed("sc:x").has_host());
}

TEST(Url, InvalidUtf8BecomesReplacementCharacters) {
  EXPECT_EQ(parsed("https://h/\xFF\xC3").pathname(), "/%EF%BF%BD%EF%BF%BD");
  EXPECT_EQ(parsed("https://h/?\xED\xA0\x80").search(), "?%EF%BF%BD%EF%BF%BD%EF%BF%BD");
  EXPECT_FALSE(Url::parse("https://\xF0\x9F/").has_value());
  EXPECT_FALSE(Url::parse(std::string_view("https://a\0b/", 12)).has_value());
}

TEST(Url, RelativeToBase) {
  Url base = parsed("https://pos.example.com/shop/cart?x#y");
  EXPECT_EQ(Url::parse("../a", &base)->href(), "https://pos.example.com/a");
  EXPECT_EQ(Url::parse("//other.example", &base)->href(), "https://other.example/");
  EXPECT_EQ(Url::parse("?q", &base)->href(), "https://pos.example.com/shop/cart?q");
  EXPECT_FALSE(Url::parse("../a").has_value());
}

}  // namespace
}  // namespace fw
