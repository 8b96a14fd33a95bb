#pragma once
// Domain to ASCII through ICU's UTS #46 mapping, with the options browsers
// use for URLs (nontransitional, Bidi and joiner checks on, hyphen and DNS
// length checks off).
#include <optional>
#include <string>
#include <string_view>

namespace fw::url_detail {

// Input is UTF-8; the result is the ASCII form, or nullopt when the name is
// not a valid internationalised domain name.
std::optional<std::string> domain_to_ascii(std::string_view domain);

}  // namespace fw::url_detail
