/*
 * Parses a URL host. A bracketed input is an IPv6 literal and is re-serialised inside brackets. An
 * opaque host is percent-encoded, and any forbidden code point rejects it. Any other host is
 * percent-decoded, mapped through domain_to_ascii and checked for forbidden characters. A domain
 * whose last label is numeric is reparsed as IPv4.
 */
#include "framework/url/host.h"

#include "framework/url/idna.h"
#include "framework/url/ip_address.h"
#include "framework/url/percent_encoding.h"
#include "framework/utf8.h"

namespace fw::url_detail {

namespace {

bool is_forbidden_host_code_point(char32_t c) {
  switch (c) {
    case 0x00:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

bool is_forbidden_domain_code_point(char32_t c) {
  // Domains also refuse every C0 control, '%' and DEL; opaque hosts percent-encode these instead.
  return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

std::optional<std::string> parse_opaque_host(std::u32string_view input) {
  std::string out;
  for (char32_t c : input) {
    if (is_forbidden_host_code_point(c)) return std::nullopt;
    append_percent_encoded(out, c, EncodeSet::kC0Control);
  }
  return out;
}

std::optional<std::string> parse_domain(std::u32string_view input) {
  const std::u32string domain = decode_utf8(percent_decode(encode_utf8(input)));
  auto ascii = domain_to_ascii(encode_utf8(domain));
  if (!ascii) return std::nullopt;
  for (char c : *ascii) {
    if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) return std::nullopt;
  }
  if (ends_in_a_number(*ascii)) {
    auto address = parse_ipv4(*ascii);
    if (!address) return std::nullopt;
    return serialize_ipv4(*address);
  }
  return ascii;
}

}  // namespace

std::optional<std::string> parse_host(std::u32string_view input, HostKind kind) {
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']' || input.size() < 2) return std::nullopt;
    auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    return "[" + serialize_ipv6(*address) + "]";
  }
  if (kind == HostKind::kOpaque) return parse_opaque_host(input);
  return parse_domain(input);
}

}  // namespace fw::url_detail
