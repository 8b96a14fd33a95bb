#include "framework/acl/page_location.h"

#include "framework/url/url.h"

namespace fw {
namespace {

std::string without_prefix(std::string text, char prefix) {
  if (!text.empty() && text.front() == prefix) text.erase(0, 1);
  return text;
}

}  // namespace

std::optional<PageLocation> parse_page_location(std::string_view url) {
  const auto parsed = Url::parse(url);
  if (!parsed) return std::nullopt;
  return PageLocation{parsed->scheme(),
                      parsed->hostname(),
                      parsed->port(),
                      parsed->pathname(),
                      without_prefix(parsed->search(), '?'),
                      without_prefix(parsed->hash(), '#')};
}

bool same_origin(const PageLocation& a, const PageLocation& b) {
  return !a.hostname.empty() && a.scheme == b.scheme && a.hostname == b.hostname &&
         a.port == b.port;
}

}  // namespace fw
