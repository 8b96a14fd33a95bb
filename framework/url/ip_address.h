#pragma once
// IPv4 and IPv6 host forms: the lenient parsing browsers do (127.1, 0x7f.1,
// ::ffff:1.2.3.4) and the canonical serialisation.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fw::url_detail {

using Ipv6Address = std::array<std::uint16_t, 8>;

// True when the last dot-separated label (ignoring one trailing dot) is a
// number, which makes the whole host an IPv4 address or invalid.
bool ends_in_a_number(std::string_view ascii_domain);

std::optional<std::uint32_t> parse_ipv4(std::string_view ascii_domain);
std::string serialize_ipv4(std::uint32_t address);

std::optional<Ipv6Address> parse_ipv6(std::u32string_view input);
std::string serialize_ipv6(const Ipv6Address& address);

}  // namespace fw::url_detail
