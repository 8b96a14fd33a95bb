/*
 * Decides whether the updater may contact a URL. libcurl's URL parser splits the URL into scheme
 * and host. Only "https", or "http" whose host is a loopback name or address, passes. A URL curl
 * cannot parse, or one without a scheme or host, is refused with the URL in the message.
 */
#include "framework/updater/update_transport.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <memory>
#include <string>

namespace fw {
namespace {

struct UrlFree {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct TextFree {
  void operator()(char* p) const { curl_free(p); }
};

// Brackets around an IPv6 literal are removed and the name is lowercased first, so "[::1]" and
// "LOCALHOST" both count. An IPv4 address counts when its first octet is 127, e.g. 127.0.0.2.
bool is_loopback_host(std::string host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  for (auto& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (host == "localhost" || host == "localhost.") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

Result<std::string> url_part(CURLU* url, CURLUPart part) {
  char* raw = nullptr;
  if (curl_url_get(url, part, &raw, 0) != CURLUE_OK || !raw) return error("");
  std::unique_ptr<char, TextFree> owned(raw);
  return std::string(raw);
}

}  // namespace

Status check_update_transport(std::string_view url) {
  std::unique_ptr<CURLU, UrlFree> parsed(curl_url());
  std::string text(url);
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
    return error("invalid update URL: " + text);
  }
  auto scheme = url_part(parsed.get(), CURLUPART_SCHEME);
  auto host = url_part(parsed.get(), CURLUPART_HOST);
  if (!scheme || !host) return error("invalid update URL: " + text);
  if (*scheme == "https") return {};
  if (*scheme == "http" && is_loopback_host(*host)) return {};
  return error("update URLs must use https (plain http only on this machine): " + text);
}

}  // namespace fw
