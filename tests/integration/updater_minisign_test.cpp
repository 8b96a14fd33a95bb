/*
 * Tests the minisign checks in fw::minisign: verify_base64 over a whole buffer, StreamVerifier fed
 * in pieces and then finished, and decode_base64. Keys and signatures come from MinisignKeys. Bad
 * inputs are built by editing single lines of the decoded key or signature file and
 * Base64-encoding the result again, the form the verifier takes. every_form runs each input
 * through four forms, so accepting and refusing, and the exact error text, must not depend on how
 * the data is split.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "framework/updater/minisign.h"
#include "tests/support/minisign_keys.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::base64_encode;
using test_support::MinisignKeys;
using test_support::SignatureKind;

// Views the string's bytes as unsigned chars without copying; the span is valid only while the
// string lives.
std::span<const unsigned char> bytes(const std::string& s) {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

// Replaces line `index` (0-based) of a minisign file with `line`.
std::string with_line(const std::string& text, int index, const std::string& line) {
  // For newline-terminated text, each line is copied with its newline restored, so every line but
  // the replaced one keeps its place and content.
  std::string out;
  std::size_t start = 0;
  for (int i = 0; start < text.size(); ++i) {
    std::size_t end = text.find('\n', start);
    std::string current = text.substr(start, end - start);
    out += (i == index ? line : current) + "\n";
    start = end + 1;
  }
  return out;
}

std::string line_of(const std::string& text, int index) {
  // Skips `index` newlines; for index 1 the start lands just after the first '\n', and when no
  // '\n' follows, npos makes substr take the rest of the text.
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) start = text.find('\n', start) + 1;
  return text.substr(start, text.find('\n', start) - start);
}

// The key or signature line with its first two bytes (the algorithm) replaced.
std::string with_algorithm(const std::string& file_text, int line, const char* algorithm) {
  // The line holds Base64; it is decoded, its first two bytes are overwritten, and it is encoded
  // again, so only the algorithm field differs from the signed original.
  auto raw = fw::minisign::decode_base64(line_of(file_text, line));
  EXPECT_TRUE(raw);
  std::string changed = *raw;
  changed[0] = algorithm[0];
  changed[1] = algorithm[1];
  return with_line(file_text, line, base64_encode(changed));
}

// The download's form: the data handed over in pieces of `piece` bytes, then
// checked; 0 means one piece.
fw::Status verify_streamed(std::string_view pub, std::string_view sig, const std::string& data,
                           std::size_t piece) {
  fw::minisign::StreamVerifier verifier(pub, sig);
  // A piece of 0 means one update with all the data; max with 1 keeps the step non-zero even for
  // empty data. With the fixture's 100009 bytes, pieces of 65536 give updates of 65536 and 34473
  // bytes, and pieces of 7 give 14287 updates.
  const std::size_t step = piece ? piece : std::max<std::size_t>(data.size(), 1);
  for (std::size_t at = 0; at < data.size(); at += step)
    verifier.update(bytes(data).subspan(at, std::min(step, data.size() - at)));
  // finish receives the whole data as well as the pieces already given to update.
  return verifier.finish(bytes(data));
}

// Whole data at once, and streamed in one piece, in small odd pieces and in
// download-sized pieces: every form gives the same verdict and text.
std::vector<std::pair<std::string, fw::Status>> every_form(std::string_view pub,
                                                           std::string_view sig,
                                                           const std::string& data) {
  std::vector<std::pair<std::string, fw::Status>> out;
  // One labelled result per form: whole, then pieces of 0, 7 and 65536.
  out.emplace_back("whole", fw::minisign::verify_base64(pub, sig, bytes(data)));
  for (std::size_t piece : {std::size_t{0}, std::size_t{7}, std::size_t{65536}})
    out.emplace_back("streamed in pieces of " + std::to_string(piece),
                     verify_streamed(pub, sig, data, piece));
  return out;
}

class MinisignTest : public ::testing::Test {
 protected:
  // Two separate key folders give two distinct key pairs, needed for the different-key cases.
  test_support::TempDir dir_a_, dir_b_;
  MinisignKeys keys_{dir_a_.path()};
  MinisignKeys other_keys_{dir_b_.path()};
  // 100009 bytes, more than one 65536-byte piece, so the download-sized form really splits the
  // data.
  std::string data_ = std::string(100000, 'x') + "installer";
};

TEST_F(MinisignTest, AcceptsPrehashedAndLegacySignaturesOfTheKey) {
  for (auto kind : {SignatureKind::kPrehashed, SignatureKind::kLegacy}) {
    for (const auto& [form, ok] :
         every_form(keys_.public_key_base64(), keys_.sign_base64(data_, kind), data_))
      EXPECT_TRUE(ok) << form << ": " << ok.error();
  }
}

TEST_F(MinisignTest, RejectsWithTheServiceTexts) {
  std::string pub = keys_.public_key_base64();
  std::string sig_text = keys_.sign_text(data_);
  std::string pub_text = *fw::minisign::decode_base64(pub);
  std::string tampered = data_;
  tampered[5] = 'y';
  struct Case {
    const char* name;
    std::string pub;
    std::string sig;
    std::string data;
    const char* expected;
  };
  const Case cases[] = {
      {"changed data", pub, base64_encode(sig_text), tampered, "The signature verification failed"},
      {"legacy over changed data", pub, keys_.sign_base64(data_, SignatureKind::kLegacy), tampered,
       "The signature verification failed"},
      {"other key", pub, other_keys_.sign_base64(data_), data_,
       "The signature was created with a different key than the one provided"},
      {"changed trusted comment", pub,
       base64_encode(with_line(sig_text, 2, "trusted comment: version 9.9.9")), data_,
       "The signature verification failed"},
      {"signature not Base64", pub, "%%%not base64%%%", data_, "Invalid encoding in minisign data"},
      {"key not Base64", "!!", base64_encode(sig_text), data_, "Invalid encoding in minisign data"},
      {"signature file truncated", pub, base64_encode(line_of(sig_text, 0) + "\n"), data_,
       "Invalid encoding in minisign data"},
      {"unknown signature algorithm", pub, base64_encode(with_algorithm(sig_text, 1, "Ex")), data_,
       "Unexpected signature algorithm"},
      {"unsupported key algorithm", base64_encode(with_algorithm(pub_text, 1, "XX")),
       base64_encode(sig_text), data_,
       "This signature algorithm is not supported by this implementation"},
  };
  for (const auto& c : cases) {
    // Every form must fail, and with the same text, for each case.
    for (const auto& [form, result] : every_form(c.pub, c.sig, c.data)) {
      ASSERT_FALSE(result) << c.name << ", " << form;
      EXPECT_EQ(result.error(), c.expected) << c.name << ", " << form;
    }
  }
}

TEST(MinisignBase64, RefusesBytesOutsideTheAlphabet) {
  // Spaces and a carriage return around the text are accepted, while a space inside or a trailing
  // newline is refused below.
  EXPECT_EQ(fw::minisign::decode_base64("QUJD"), "ABC");
  EXPECT_EQ(fw::minisign::decode_base64(" QUI=\r"), "AB");
  // libsodium alone decodes the first two, reading each high byte as '/'.
  for (const char* text : {"QUJ\xb4", "\xaf\xaf\xaf\xaf", "QU\xc2=", "QU J", "QUJD\n"}) {
    auto decoded = fw::minisign::decode_base64(text);
    ASSERT_FALSE(decoded) << text;
    // Each refused text gives the same message as any other encoding failure.
    EXPECT_EQ(decoded.error(), "Invalid encoding in minisign data");
  }
}

}  // namespace
