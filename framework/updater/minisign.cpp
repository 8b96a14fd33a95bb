/*
 * Parses minisign public-key and signature files and checks Ed25519 signatures over data with
 * libsodium. Both files arrive Base64-encoded: decode_base64 yields their text, the parse
 * functions split it into lines and unpack the fixed-size binary line, and verify checks the key
 * id, then the data signature, then the global signature. StreamVerifier splits that work: its
 * constructor parses both files and keeps the first error, update feeds a running BLAKE2b state,
 * and finish reports that error or runs the same checks.
 */
#include "framework/updater/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/base64.h"

namespace fw::minisign {
namespace {

constexpr const char* kInvalidEncoding = "Invalid encoding in minisign data";
constexpr const char* kVerificationFailed = "The signature verification failed";

// verify and the StreamVerifier constructor call this before any other libsodium use; the
// function-local static runs sodium_init once.
void ensure_sodium() {
  // sodium_init is idempotent and thread-safe; it picks the fastest code paths.
  static const int ready = sodium_init();
  (void)ready;
}

Result<std::vector<unsigned char>> decode_base64_bytes(std::string_view text) {
  auto bytes = fw::decode_base64(text);
  if (!bytes) return error(kInvalidEncoding);
  return std::vector<unsigned char>(bytes->begin(), bytes->end());
}

std::string_view trim_line(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
    line.remove_suffix(1);
  }
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  return line;
}

// Splits on '\n' only; a final newline adds no empty line, so "a\nb\n" gives "a" and "b", while a
// blank line inside stays an empty entry. Carriage returns are left for trim_line.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto nl = text.find('\n');
    lines.push_back(text.substr(0, nl));
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

}  // namespace

Result<std::string> decode_base64(std::string_view text) {
  auto bytes = TRY(decode_base64_bytes(trim_line(text)));
  return std::string(bytes.begin(), bytes.end());
}

Result<PublicKey> parse_public_key_file(std::string_view text) {
  auto lines = lines_of(text);
  if (lines.size() < 2 || !lines[0].starts_with(kUntrusted)) return error(kInvalidEncoding);
  auto raw = TRY(decode_base64_bytes(trim_line(lines[1])));
  // 42 bytes: the two-byte algorithm tag, the 8-byte key id and the 32-byte Ed25519 key, copied
  // out below at offsets 2 and 10.
  if (raw.size() != 42) return error(kInvalidEncoding);
  if ((raw)[0] != 'E' || (raw)[1] != 'd') {
    return error("This signature algorithm is not supported by this implementation");
  }
  PublicKey key;
  std::memcpy(key.key_id.data(), raw.data() + 2, 8);
  std::memcpy(key.key.data(), raw.data() + 10, 32);
  return key;
}

Result<Signature> parse_signature_file(std::string_view text) {
  auto lines = lines_of(text);
  if (lines.size() < 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted)) {
    return error(kInvalidEncoding);
  }
  auto raw = TRY(decode_base64_bytes(trim_line(lines[1])));
  // 74 bytes: the tag, the 8-byte key id and the 64-byte signature; the tag's second letter picks
  // the form, 'D' prehashed and 'd' plain.
  if (raw.size() != 74) return error(kInvalidEncoding);
  Signature sig;
  if ((raw)[0] != 'E') return error("Unexpected signature algorithm");
  if ((raw)[1] == 'D') {
    sig.prehashed = true;
  } else if ((raw)[1] != 'd') {
    return error("Unexpected signature algorithm");
  }
  std::memcpy(sig.key_id.data(), raw.data() + 2, 8);
  std::memcpy(sig.signature.data(), raw.data() + 10, 64);
  // The trusted comment is signed byte for byte, so only the line end goes.
  std::string_view comment = lines[2].substr(kTrusted.size());
  if (!comment.empty() && comment.back() == '\r') comment.remove_suffix(1);
  sig.trusted_comment = std::string(comment);
  auto global = TRY(decode_base64_bytes(trim_line(lines[3])));
  if (global.size() != 64) return error(kInvalidEncoding);
  std::memcpy(sig.global_signature.data(), global.data(), 64);
  return sig;
}

namespace {

// Everything but the data: the key, then the data signature over `message`
// (the data itself, or its BLAKE2b-512 digest for the prehashed form), then
// the global signature over the signature and the trusted comment.
Status verify_message(const PublicKey& key, const Signature& sig,
                      std::span<const unsigned char> message) {
  if (crypto_sign_verify_detached(sig.signature.data(), message.data(), message.size(),
                                  key.key.data()) != 0) {
    return error(kVerificationFailed);
  }
  // The global message is the 64 signature bytes followed directly by the trusted comment's bytes,
  // with no separator.
  std::vector<unsigned char> global_msg(sig.signature.begin(), sig.signature.end());
  global_msg.insert(global_msg.end(), sig.trusted_comment.begin(), sig.trusted_comment.end());
  if (crypto_sign_verify_detached(sig.global_signature.data(), global_msg.data(), global_msg.size(),
                                  key.key.data()) != 0) {
    return error(kVerificationFailed);
  }
  return {};
}

Status same_key_id(const PublicKey& key, const Signature& sig) {
  if (key.key_id != sig.key_id) {
    return error("The signature was created with a different key than the one provided");
  }
  return {};
}

}  // namespace

Status verify(const PublicKey& key, const Signature& sig, std::span<const unsigned char> data) {
  ensure_sodium();
  if (auto same = same_key_id(key, sig); !same) return same;
  if (!sig.prehashed) return verify_message(key, sig, data);
  // crypto_generichash_BYTES_MAX is 64, so this is the unkeyed BLAKE2b-512 digest that the
  // prehashed form signs.
  unsigned char digest[crypto_generichash_BYTES_MAX];
  crypto_generichash(digest, sizeof digest, data.data(), data.size(), nullptr, 0);
  return verify_message(key, sig, digest);
}

Status verify_base64(std::string_view pubkey_base64, std::string_view signature_base64,
                     std::span<const unsigned char> data) {
  auto key_text = TRY(decode_base64(pubkey_base64));
  auto key = TRY(parse_public_key_file(key_text));
  auto sig_text = TRY(decode_base64(signature_base64));
  auto sig = TRY(parse_signature_file(sig_text));
  return verify(key, sig, data);
}

StreamVerifier::StreamVerifier(std::string_view pubkey_base64, std::string_view signature_base64) {
  ensure_sodium();
  // The hash state is set up before any parsing, so update and finish meet an initialised state
  // even when the key or signature cannot be read.
  crypto_generichash_init(&hash_, nullptr, 0, crypto_generichash_BYTES_MAX);
  // In the order verify_base64 reads them, so the first fault is the one told.
  auto key_text = decode_base64(pubkey_base64);
  // A decode failure is carried into `key` so one check covers both steps; the same pattern
  // follows for the signature.
  auto key = key_text ? parse_public_key_file(*key_text) : std::unexpected(key_text.error());
  if (!key) {
    unreadable_ = key.error();
    return;
  }
  auto sig_text = decode_base64(signature_base64);
  auto sig = sig_text ? parse_signature_file(*sig_text) : std::unexpected(sig_text.error());
  if (!sig) {
    unreadable_ = sig.error();
    return;
  }
  key_ = *key;
  signature_ = std::move(*sig);
}

void StreamVerifier::update(std::span<const unsigned char> piece) {
  // Pieces are skipped for the plain form, whose signature finish checks over the whole data, and
  // after a parse failure.
  if (unreadable_ || !signature_.prehashed) return;
  crypto_generichash_update(&hash_, piece.data(), piece.size());
}

Status StreamVerifier::finish(std::span<const unsigned char> data) {
  if (unreadable_) return error(*unreadable_);
  if (auto same = same_key_id(key_, signature_); !same) return same;
  if (!signature_.prehashed) return verify_message(key_, signature_, data);
  unsigned char digest[crypto_generichash_BYTES_MAX];
  // The digest covers exactly the pieces passed to update, in order; `data` is not read on this
  // path.
  crypto_generichash_final(&hash_, digest, sizeof digest);
  return verify_message(key_, signature_, digest);
}

}  // namespace fw::minisign
