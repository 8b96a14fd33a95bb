#pragma once
// Standard Base64 (RFC 4648, with padding), decoded strictly.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace fw {

// The bytes, or nothing when the text holds anything outside the alphabet or
// is not whole Base64. libsodium 1.0.18 on its own decodes any byte above 0x7F
// as '/', so such text would decode instead of being refused.
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text);

}  // namespace fw
