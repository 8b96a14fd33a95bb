/*
 * Decodes padded standard Base64 through libsodium, after checking every character against the
 * alphabet.
 */
#include "framework/base64.h"

#include <sodium.h>

#include <algorithm>

namespace fw {
namespace {

bool is_base64_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/' || c == '=';
}

}  // namespace

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  // sodium_init is idempotent and thread-safe.
  static const int ready = sodium_init();
  (void)ready;
  // Rejects whitespace and bytes above 0x7F before libsodium sees them.
  if (!std::all_of(text.begin(), text.end(), is_base64_char)) return std::nullopt;
  // Room for every whole group plus one spare: 4 characters allow 6 bytes, of which "QUJD" uses 3.
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  // end must reach the end of the text, so trailing characters libsodium did not consume make the
  // decode fail.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  out.resize(length);
  return out;
}

}  // namespace fw
