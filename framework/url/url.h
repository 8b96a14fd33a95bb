#pragma once
// A parsed URL with the getters and setters of the URL Standard, so origins
// and page addresses compare the way the web engine sees them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/url/url_record.h"

namespace fw {

class Url {
 public:
  // Parses `input` (UTF-8; invalid bytes count as U+FFFD) against `base`.
  // Returns nullopt for text that is not a valid URL.
  static std::optional<Url> parse(std::string_view input, const Url* base = nullptr);

  std::string href() const;
  std::string protocol() const;
  std::string scheme() const;
  std::string username() const;
  std::string password() const;
  std::string host() const;
  std::string hostname() const;
  std::string port() const;
  std::optional<std::uint16_t> port_number() const;
  std::string pathname() const;
  std::string search() const;
  std::string hash() const;
  // ASCII serialisation of the origin; "null" for an opaque origin.
  std::string origin() const;
  bool is_special() const;
  bool has_opaque_path() const;
  bool has_host() const;

  void set_pathname(std::string_view value);
  void set_search(std::string_view value);
  void set_hash(std::string_view value);

 private:
  explicit Url(url_detail::UrlRecord record) : record_(std::move(record)) {}
  void strip_trailing_spaces_from_opaque_path();

  url_detail::UrlRecord record_;
};

}  // namespace fw
