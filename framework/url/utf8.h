#pragma once
// UTF-8 in and out for the URL parser. Decoding never fails: every invalid
// sequence becomes one U+FFFD, as a browser's decoder does, so hostile bytes
// can't crash or confuse the parser.
#include <string>
#include <string_view>

namespace fw::url_detail {

std::u32string decode_utf8(std::string_view bytes);

void append_utf8(std::string& out, char32_t code_point);

std::string encode_utf8(std::u32string_view code_points);

}  // namespace fw::url_detail
