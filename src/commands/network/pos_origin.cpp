#include "src/commands/network/pos_origin.h"

#include "framework/url/url.h"
#include "framework/utf8.h"

namespace velmorika {

namespace {

// Trims characters with the Unicode White_Space property from both ends. A
// byte-order mark is not whitespace: a text starting with one is not a URL.
std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0, end = 0, offset = 0;
  bool seen_content = false;
  for (std::string_view rest = text; !rest.empty();) {
    const fw::Utf8Char c = fw::next_utf8(rest);
    offset += c.length;
    rest.remove_prefix(c.length);
    if (c.valid && fw::is_unicode_white_space(c.code_point)) continue;
    if (!seen_content) begin = offset - c.length;
    seen_content = true;
    end = offset;
  }
  return text.substr(begin, end - begin);
}

// Compared with the host exactly as the parser serialises it, so 127.1 and
// [0:0:0:0:0:0:0:1] count while "localhost." and 127.0.0.2 do not.
bool is_loopback_host(const fw::Url& url) {
  if (!url.has_host()) return false;
  const std::string host = url.hostname();
  return host == "localhost" || host == "127.0.0.1" || host == "[::1]";
}

}  // namespace

fw::Result<std::string> normalize_pos_origin(std::string_view input) {
  auto url = fw::Url::parse(trim_white_space(input));
  if (!url) return fw::error(std::string(kInvalidPosUrl));
  const std::string scheme = url->scheme();
  if (scheme != "https" && !(scheme == "http" && is_loopback_host(*url))) {
    return fw::error(std::string(kPosUrlMustUseHttps));
  }
  if (!url->has_host() || !url->username().empty() || !url->password().empty()) {
    return fw::error(std::string(kPosUrlNeedsPublicHost));
  }
  const std::string path = url->pathname();
  if (!path.empty() && path != "/") return fw::error(std::string(kPosUrlIsDeepLink));
  url->set_pathname("");
  url->set_search("");
  url->set_hash("");
  std::string origin = url->href();
  while (!origin.empty() && origin.back() == '/') origin.pop_back();
  return origin;
}

}  // namespace velmorika
