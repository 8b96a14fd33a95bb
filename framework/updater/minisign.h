#pragma once
// Verification of minisign signatures (Ed25519, with or without the BLAKE2b
// prehash) against a minisign public key.
#include <sodium.h>

#include <array>
#include <cstdint>
#include <optional>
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

// Verification as the data arrives, for downloads. The prehashed form (the
// usual one) is hashed piece by piece, so the data is read once, while it is
// still in the cache; the legacy form signs the data itself and is checked
// over the whole of it at the end. The outcome and its text are those of
// verify_base64 over the same data: a key or signature that cannot be read is
// told by finish(), not before.
class StreamVerifier {
 public:
  StreamVerifier(std::string_view pubkey_base64, std::string_view signature_base64);

  // Whether update() reads the pieces: the prehashed form, with a key and a
  // signature that can be used.
  bool hashes_pieces() const { return !unreadable_ && signature_.prehashed; }

  // The next piece of the data, in order.
  void update(std::span<const unsigned char> piece);

  // `data` is all the pieces given, in order (only the legacy form reads it).
  Status finish(std::span<const unsigned char> data);

 private:
  std::optional<std::string> unreadable_;  // why the key or the signature cannot be used
  PublicKey key_;
  Signature signature_;
  crypto_generichash_state hash_;
};

}  // namespace fw::minisign
