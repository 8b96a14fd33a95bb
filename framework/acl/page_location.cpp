#include "framework/acl/page_location.h"

#include <array>
#include <utility>

#include "framework/url/url.h"

namespace fw {
namespace {

std::string without_prefix(std::string text, char prefix) {
  if (!text.empty() && text.front() == prefix) text.erase(0, 1);
  return text;
}

std::optional<PageLocation> parse_uncached(std::string_view url) {
  const auto parsed = Url::parse(url);
  if (!parsed) return std::nullopt;
  return PageLocation{parsed->scheme(),
                      parsed->hostname(),
                      parsed->port(),
                      parsed->pathname(),
                      without_prefix(parsed->search(), '?'),
                      without_prefix(parsed->hash(), '#')};
}

// Every page call judges its page's URL, and the same few URLs (the page's,
// the POS origin) come again and again: the last results are kept per thread.
// Parsing is a pure function of the text, so a kept result is the result.
class RecentLocations {
 public:
  const std::optional<PageLocation>& get(std::string_view url) {
    for (auto& entry : entries_)
      if (entry.filled && entry.url == url) return entry.location;
    Entry& slot = entries_[next_];
    next_ = (next_ + 1) % entries_.size();
    slot = Entry{true, std::string(url), parse_uncached(url)};
    return slot.location;
  }

 private:
  struct Entry {
    bool filled = false;
    std::string url;
    std::optional<PageLocation> location;
  };
  std::array<Entry, 4> entries_;
  std::size_t next_ = 0;
};

}  // namespace

std::optional<PageLocation> parse_page_location(std::string_view url) {
  thread_local RecentLocations recent;
  return recent.get(url);
}

bool same_origin(const PageLocation& a, const PageLocation& b) {
  return !a.hostname.empty() && a.scheme == b.scheme && a.hostname == b.hostname &&
         a.port == b.port;
}

}  // namespace fw
