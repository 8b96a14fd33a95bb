#pragma once
// Verification of minisign signatures (Ed25519, with or without the BLAKE2b
// prehash) against a minisign public key.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "framework/result.h"

namespace fw::minisign {

struct PublicKey {
  std::array<unsigned char, 8> key_id{};
  std::array<unsigned char, 32> key{};
};

struct Signature {
  bool prehashed = false;  // "ED": signs BLAKE2b-512 of the data; "Ed": the data itself
  std::array<unsigned char, 8> key_id{};
  std::array<unsigned char, 64> signature{};
  std::string trusted_comment;  // the text after "trusted comment: "
  std::array<unsigned char, 64> global_signature{};
};

// The texts of public-key and signature files, as minisign writes them.
Result<PublicKey> parse_public_key_file(std::string_view text);
Result<Signature> parse_signature_file(std::string_view text);

// Base64 (standard alphabet, padded) as the update configuration and the
// manifest carry the two files.
Result<std::string> decode_base64(std::string_view text);

// Checks the data signature and the global signature over the signature and
// the trusted comment, so a trusted comment cannot be swapped.
Status verify(const PublicKey& key, const Signature& sig, std::span<const unsigned char> data);

// The Base64 forms from the configuration and the manifest, end to end.
Status verify_base64(std::string_view pubkey_base64, std::string_view signature_base64,
                     std::span<const unsigned char> data);

}  // namespace fw::minisign
