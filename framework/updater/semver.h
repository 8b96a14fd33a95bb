#pragma once
// Semantic versions (semver 2.0): parsing, precedence and the text form.
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/result.h"

namespace fw {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers
  std::vector<std::string> build;        // ignored for precedence

  // Strict semver 2.0 text; a leading "v" is accepted since release
  // manifests often carry tags such as "v1.2.3".
  static Result<SemVer> parse(std::string_view text);

  // major.minor.patch, then "-" pre-release and "+" build when present.
  std::string to_string() const;
};

// Precedence per semver 2.0 section 11: build metadata does not count.
std::strong_ordering compare_precedence(const SemVer& a, const SemVer& b);

inline bool is_newer(const SemVer& candidate, const SemVer& current) {
  return compare_precedence(candidate, current) == std::strong_ordering::greater;
}

}  // namespace fw
