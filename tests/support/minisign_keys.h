#pragma once
// Key pairs and signatures made with the real `minisign` tool, in the Base64
// forms the update configuration and the manifest carry.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/files.h"

namespace test_support {

enum class SignatureKind { kPrehashed, kLegacy };

class MinisignKeys {
 public:
  // Generates a password-less key pair inside `folder` (which must exist).
  explicit MinisignKeys(std::filesystem::path folder);

  // Base64 of the public-key file's text.
  std::string public_key_base64() const;
  // Base64 of the signature file's text for `data`.
  std::string sign_base64(std::string_view data,
                          SignatureKind kind = SignatureKind::kPrehashed) const;
  // The signature file's text itself.
  std::string sign_text(std::string_view data,
                        SignatureKind kind = SignatureKind::kPrehashed) const;

 private:
  std::filesystem::path folder_;
};

std::string base64_encode(std::string_view data);

// Runs a program and waits; returns its exit status (-1 when it did not exit).
int run_program(const std::vector<std::string>& argv);

}  // namespace test_support
