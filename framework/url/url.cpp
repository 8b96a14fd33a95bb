/*
 * Wraps a UrlRecord behind the getters and setters of the URL API. parse and the setters run the
 * state machine from url_parser, and each getter builds its string from the record's fields. The
 * constructor is private, and both of its uses take a record from a successful parse.
 */
#include "framework/url/url.h"

#include "framework/url/url_parser.h"

namespace fw {

std::optional<Url> Url::parse(std::string_view input, const Url* base) {
  // A base is passed on as its inner record; with a null base, input that has no scheme fails.
  auto record = url_detail::parse_url(input, base != nullptr ? &base->record_ : nullptr);
  if (!record) return std::nullopt;
  return Url(std::move(*record));
}

std::string Url::href() const { return record_.serialize(); }
std::string Url::protocol() const { return record_.scheme + ":"; }
std::string Url::scheme() const { return record_.scheme; }
std::string Url::username() const { return record_.username; }
std::string Url::password() const { return record_.password; }
bool Url::is_special() const { return record_.is_special(); }
bool Url::has_opaque_path() const { return record_.opaque_path; }
bool Url::has_host() const { return record_.host.has_value(); }

std::string Url::host() const {
  if (!record_.host) return "";
  if (!record_.port) return *record_.host;
  return *record_.host + ":" + std::to_string(*record_.port);
}

std::string Url::hostname() const { return record_.host.value_or(""); }

std::string Url::port() const {
  return record_.port ? std::to_string(*record_.port) : std::string();
}

std::optional<std::uint16_t> Url::port_number() const { return record_.port; }
std::string Url::pathname() const { return record_.serialize_path(); }

std::string Url::search() const {
  // A missing query and an empty one both give "", unlike href, which keeps a lone "?".
  if (!record_.query || record_.query->empty()) return "";
  return "?" + *record_.query;
}

std::string Url::hash() const {
  if (!record_.fragment || record_.fragment->empty()) return "";
  return "#" + *record_.fragment;
}

std::string Url::origin() const {
  const std::string& scheme = record_.scheme;
  if (scheme == "blob") {
    // A blob URL carries the origin of the document that made it.
    auto inner = url_detail::parse_url(record_.serialize_path(), nullptr);
    if (inner && (inner->scheme == "http" || inner->scheme == "https")) {
      return Url(std::move(*inner)).origin();
    }
    return "null";
  }
  if (scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
      scheme == "ftp") {
    std::string out = scheme + "://" + record_.host.value_or("");
    if (record_.port) out += ":" + std::to_string(*record_.port);
    return out;
  }
  return "null";
}

void Url::set_pathname(std::string_view value) {
  // An opaque path is left as it is. Otherwise the old segments are cleared first, because the
  // path state appends to url_.path.
  if (record_.opaque_path) return;
  record_.path.clear();
  url_detail::reparse_component(value, record_, url_detail::State::kPathStart);
}

void Url::strip_trailing_spaces_from_opaque_path() {
  // Runs only once neither query nor fragment is left, when the opaque path ends href; its
  // trailing spaces are then removed.
  if (!record_.opaque_path || record_.fragment || record_.query) return;
  while (!record_.opaque.empty() && record_.opaque.back() == ' ') record_.opaque.pop_back();
}

void Url::set_search(std::string_view value) {
  if (value.empty()) {
    record_.query.reset();
    strip_trailing_spaces_from_opaque_path();
    return;
  }
  if (value.front() == '?') value.remove_prefix(1);
  // The query is emptied first because the query state appends to any existing query text.
  record_.query = "";
  url_detail::reparse_component(value, record_, url_detail::State::kQuery);
}

void Url::set_hash(std::string_view value) {
  if (value.empty()) {
    record_.fragment.reset();
    strip_trailing_spaces_from_opaque_path();
    return;
  }
  if (value.front() == '#') value.remove_prefix(1);
  record_.fragment = "";
  url_detail::reparse_component(value, record_, url_detail::State::kFragment);
}

}  // namespace fw
