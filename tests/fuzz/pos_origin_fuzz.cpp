// libFuzzer entry for the POS origin rules: any text is either one canonical
// origin or one of the four rule messages. A canonical origin normalises to
// itself, is exactly its own URL origin (so it carries no credentials, path,
// query or fragment) and uses HTTPS or plain HTTP on the local machine.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/url/url.h"
#include "src/commands/network/pos_origin.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using fuzz::require;

bool is_rule_message(std::string_view text) {
  return text == velmorika::kInvalidPosUrl || text == velmorika::kPosUrlMustUseHttps ||
         text == velmorika::kPosUrlNeedsPublicHost || text == velmorika::kPosUrlIsDeepLink;
}

void check_origin(const std::string& origin) {
  auto again = velmorika::normalize_pos_origin(origin);
  require(again.has_value());
  require(*again == origin);

  auto url = fw::Url::parse(origin);
  require(url.has_value());
  require(url->origin() == origin);
  require(url->username().empty() && url->password().empty());
  require(url->search().empty() && url->hash().empty());
  require(url->pathname() == "/");
  if (url->scheme() == "http") {
    const std::string host = url->hostname();
    require(host == "localhost" || host == "127.0.0.1" || host == "[::1]");
  } else {
    require(url->scheme() == "https");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto origin = velmorika::normalize_pos_origin(text);
  if (origin) {
    check_origin(*origin);
  } else {
    require(is_rule_message(origin.error()));
  }
  return 0;
}
