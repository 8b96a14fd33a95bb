// libFuzzer entry for the URL parser: any bytes must parse or fail cleanly,
// and whatever parses must serialise to text that parses back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "framework/url/url.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using fuzz::require;

void check_round_trip(const fw::Url& url) {
  const auto again = fw::Url::parse(url.href());
  require(again.has_value());
  require(again->href() == url.href());
  require(again->origin() == url.origin());
}

void exercise(fw::Url url, std::string_view text) {
  check_round_trip(url);
  (void)url.host();
  (void)url.port();
  (void)url.search();
  (void)url.hash();
  url.set_pathname(text);
  url.set_search(text);
  url.set_hash(text);
  check_round_trip(url);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto url = fw::Url::parse(text)) exercise(*url, text);
  static const auto base = fw::Url::parse("https://user:pw@pos.example.com:8443/a/b?q#f");
  if (auto url = fw::Url::parse(text, &*base)) exercise(*url, text);
  static const auto file_base = fw::Url::parse("file:///C:/dir/file");
  if (auto url = fw::Url::parse(text, &*file_base)) check_round_trip(*url);
  return 0;
}
