#pragma once
// The host of a URL: domain (through IDNA), IPv4, IPv6 or, for non-special
// schemes, an opaque host. Results are in serialised form ("[::1]" for IPv6).
#include <optional>
#include <string>
#include <string_view>

namespace fw::url_detail {

enum class HostKind { kSpecial, kOpaque };

std::optional<std::string> parse_host(std::u32string_view input, HostKind kind);

}  // namespace fw::url_detail
