// libFuzzer entry for the minisign reader and verifier, against one fixed key
// and payload. The first input byte picks a mode:
//  0  the rest is a signature file: it may parse, but never verifies (nobody
//     but the key's holder can sign); Base64 that decodes encodes back the same.
//  1  the rest edits a valid signature's fields (signature, global signature,
//     trusted comment, key id, prehash flag, data): it verifies exactly when
//     the edits changed nothing.
//  2  the rest is spliced into a valid signature file's text: whatever still
//     verifies carries the very signature, comment and key id that were signed.
#include <sodium.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "framework/updater/minisign.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

namespace ms = fw::minisign;

using fuzz::require;

std::string base64(std::span<const unsigned char> bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();  // the terminating NUL
  return out;
}

std::string base64(std::string_view text) {
  return base64(std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

std::span<const unsigned char> bytes_of(std::string_view text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// The fixed signer: a key from a constant seed, a payload and one signature
// of each kind over it.
struct Signer {
  unsigned char secret[crypto_sign_SECRETKEYBYTES];
  ms::PublicKey key;
  std::string key_text;
  std::string payload = "velmorika update payload\n";
  ms::Signature plain, prehashed;
  std::string plain_text;

  Signer() {
    require(sodium_init() >= 0);
    unsigned char seed[crypto_sign_SEEDBYTES];
    std::fill(std::begin(seed), std::end(seed), 0x42);
    crypto_sign_seed_keypair(key.key.data(), secret, seed);
    key.key_id = {'F', 'u', 'z', 'z', 'K', 'e', 'y', '1'};
    std::string raw_key = "Ed";
    raw_key.append(reinterpret_cast<const char*>(key.key_id.data()), 8);
    raw_key.append(reinterpret_cast<const char*>(key.key.data()), 32);
    key_text = "untrusted comment: fuzz public key\n" + base64(raw_key) + "\n";
    plain = sign(false, "timestamp:1767225600\tfile:pos.zip\thashed");
    prehashed = sign(true, "timestamp:1767225600\tfile:pos.zip\tprehashed");
    plain_text = file_text(plain);
  }

  ms::Signature sign(bool prehash, std::string comment) const {
    ms::Signature sig;
    sig.prehashed = prehash;
    sig.key_id = key.key_id;
    sig.trusted_comment = std::move(comment);
    const auto data = bytes_of(payload);
    if (prehash) {
      unsigned char digest[crypto_generichash_BYTES_MAX];
      crypto_generichash(digest, sizeof digest, data.data(), data.size(), nullptr, 0);
      crypto_sign_detached(sig.signature.data(), nullptr, digest, sizeof digest, secret);
    } else {
      crypto_sign_detached(sig.signature.data(), nullptr, data.data(), data.size(), secret);
    }
    std::string global(reinterpret_cast<const char*>(sig.signature.data()), 64);
    global += sig.trusted_comment;
    crypto_sign_detached(sig.global_signature.data(), nullptr, bytes_of(global).data(),
                         global.size(), secret);
    return sig;
  }

  static std::string file_text(const ms::Signature& sig) {
    std::string raw = sig.prehashed ? "ED" : "Ed";
    raw.append(reinterpret_cast<const char*>(sig.key_id.data()), 8);
    raw.append(reinterpret_cast<const char*>(sig.signature.data()), 64);
    return "untrusted comment: signature from fuzz key\n" + base64(raw) +
           "\ntrusted comment: " + sig.trusted_comment + "\n" + base64(sig.global_signature) + "\n";
  }
};

const Signer& signer() {
  static const Signer s;
  return s;
}

bool same_signature(const ms::Signature& a, const ms::Signature& b) {
  return a.prehashed == b.prehashed && a.key_id == b.key_id && a.signature == b.signature &&
         a.trusted_comment == b.trusted_comment && a.global_signature == b.global_signature;
}

void foreign_signature(std::string_view text) {
  const Signer& s = signer();
  const auto data = bytes_of(s.payload);
  if (auto sig = ms::parse_signature_file(text)) require(!ms::verify(s.key, *sig, data));
  require(!ms::verify_base64(base64(s.key_text), base64(text), data));
  (void)ms::parse_public_key_file(text);
  if (auto decoded = ms::decode_base64(text)) {
    std::string_view trimmed = text;
    while (!trimmed.empty() && std::string_view(" \t").find(trimmed.front()) != trimmed.npos) {
      trimmed.remove_prefix(1);
    }
    while (!trimmed.empty() && std::string_view(" \t\r").find(trimmed.back()) != trimmed.npos) {
      trimmed.remove_suffix(1);
    }
    require(base64(*decoded) == trimmed);
  }
}

// Edits are (field, offset, xor) triples; a zero xor changes nothing.
void edited_signature(std::string_view edits) {
  const Signer& s = signer();
  ms::Signature sig = (!edits.empty() && edits[0] & 1) ? s.prehashed : s.plain;
  const ms::Signature original = sig;
  std::string data = s.payload;
  if (!edits.empty()) edits.remove_prefix(1);
  for (; edits.size() >= 3; edits.remove_prefix(3)) {
    const auto field = static_cast<unsigned char>(edits[0]) % 6;
    const auto offset = static_cast<unsigned char>(edits[1]);
    const auto flip = static_cast<unsigned char>(edits[2]);
    auto apply = [flip](auto& byte) {
      byte = static_cast<std::remove_reference_t<decltype(byte)>>(byte ^ flip);
    };
    switch (field) {
      case 0:
        apply(sig.signature[offset % 64]);
        break;
      case 1:
        apply(sig.global_signature[offset % 64]);
        break;
      case 2:
        apply(sig.trusted_comment[offset % sig.trusted_comment.size()]);
        break;
      case 3:
        apply(sig.key_id[offset % 8]);
        break;
      case 4:
        apply(data[offset % data.size()]);
        break;
      case 5:
        if (flip & 1) sig.prehashed = !sig.prehashed;
        break;
    }
  }
  // Edits can cancel out; what counts is whether anything differs now.
  const bool same = same_signature(sig, original) && data == s.payload;
  require(ms::verify(s.key, sig, bytes_of(data)).has_value() == same);
}

// The first two bytes give where the splice starts and how much it replaces.
void spliced_text(std::string_view input) {
  const Signer& s = signer();
  if (input.size() < 2) return;
  std::string text = s.plain_text;
  const std::size_t at = static_cast<unsigned char>(input[0]) % (text.size() + 1);
  const std::size_t length =
      std::min<std::size_t>(static_cast<unsigned char>(input[1]), text.size() - at);
  text.replace(at, length, input.substr(2));
  const auto sig = ms::parse_signature_file(text);
  if (!sig || !ms::verify(s.key, *sig, bytes_of(s.payload))) return;
  require(same_signature(*sig, s.plain));
  require(ms::verify_base64(base64(s.key_text), base64(text), bytes_of(s.payload)).has_value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      foreign_signature(rest);
      break;
    case 1:
      edited_signature(rest);
      break;
    case 2:
      spliced_text(rest);
      break;
  }
  return 0;
}
