#include "src/commands/network/pos_origin.h"

#include <array>

#include "framework/url/url.h"

namespace velmorika {

namespace {

// UTF-8 forms of the Unicode White_Space characters. A byte-order mark is
// deliberately absent: it is not whitespace, and a text starting with one is
// not a URL.
constexpr std::array<std::string_view, 25> kWhiteSpace = {
    "\t",           "\n",           "\v",           "\f",           "\r",           " ",
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
    "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
    "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
    "\xE3\x80\x80",
};

bool strip_leading_space(std::string_view& text) {
  for (auto space : kWhiteSpace) {
    if (text.starts_with(space)) {
      text.remove_prefix(space.size());
      return true;
    }
  }
  return false;
}

bool strip_trailing_space(std::string_view& text) {
  for (auto space : kWhiteSpace) {
    if (text.ends_with(space)) {
      text.remove_suffix(space.size());
      return true;
    }
  }
  return false;
}

std::string_view trim_white_space(std::string_view text) {
  while (strip_leading_space(text)) {
  }
  while (strip_trailing_space(text)) {
  }
  return text;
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
