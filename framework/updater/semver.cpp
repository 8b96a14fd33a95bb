/*
 * Parses, prints and orders semantic versions. SemVer::parse drops an optional leading v or V,
 * cuts the build part at the first '+' and the pre-release at the first '-' of what is left, then
 * requires exactly three numeric core fields. compare_precedence orders two parsed versions by
 * core fields, then by pre-release identifiers, and ignores build metadata.
 */
#include "framework/updater/semver.h"

#include <algorithm>
#include <charconv>

namespace fw {
namespace {

bool is_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// At least one part always comes back: "" gives one empty part and "1..2" gives "1", "" and "2",
// so callers reject empty pieces themselves.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t pos = s.find(sep, start);
    parts.push_back(s.substr(start, pos - start));
    if (pos == std::string_view::npos) break;
    start = pos + 1;
  }
  return parts;
}

Result<std::uint64_t> parse_number(std::string_view s, std::string_view whole) {
  // Digits only, and no leading zero except in "0" itself; from_chars then rejects values above
  // 2^64-1, such as "18446744073709551616".
  if (!is_digits(s) || (s.size() > 1 && s[0] == '0')) {
    return error("invalid version \"" + std::string(whole) + "\": bad number \"" + std::string(s) +
                 "\"");
  }
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) {
    return error("invalid version \"" + std::string(whole) + "\": number out of range");
  }
  return value;
}

Result<std::vector<std::string>> parse_identifiers(std::string_view s, bool numeric_rules,
                                                   std::string_view whole) {
  std::vector<std::string> out;
  for (std::string_view id : split(s, '.')) {
    bool ok = !id.empty() && std::all_of(id.begin(), id.end(), is_identifier_char);
    // Numeric pre-release identifiers must not carry leading zeros.
    if (ok && numeric_rules && is_digits(id) && id.size() > 1 && id[0] == '0') ok = false;
    if (!ok) {
      return error("invalid version \"" + std::string(whole) + "\": bad identifier \"" +
                   std::string(id) + "\"");
    }
    out.emplace_back(id);
  }
  return out;
}

std::string join(const std::vector<std::string>& ids) {
  std::string out;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i) out += '.';
    out += ids[i];
  }
  return out;
}

std::strong_ordering compare_identifier(const std::string& a, const std::string& b) {
  bool a_num = is_digits(a);
  bool b_num = is_digits(b);
  if (a_num && b_num) {
    // No leading zeros, so a longer number is a bigger one.
    if (a.size() != b.size()) return a.size() <=> b.size();
    return a.compare(b) <=> 0;
  }
  if (a_num) return std::strong_ordering::less;  // numeric ranks below alphanumeric
  if (b_num) return std::strong_ordering::greater;
  // Two alphanumeric identifiers compare byte by byte, so "RC" sorts before "rc".
  return a.compare(b) <=> 0;
}

}  // namespace

Result<SemVer> SemVer::parse(std::string_view text) {
  std::string_view s = text;
  if (!s.empty() && (s[0] == 'v' || s[0] == 'V')) s.remove_prefix(1);
  SemVer v;
  if (auto plus = s.find('+'); plus != std::string_view::npos) {
    // Build identifiers are parsed with numeric_rules off, so "+build.007" is accepted.
    auto build = parse_identifiers(s.substr(plus + 1), false, text);
    if (!build) return std::unexpected(build.error());
    v.build = std::move(*build);
    s = s.substr(0, plus);
  }
  // The '-' is searched only after the build part is cut, so a hyphen in build metadata cannot
  // start a pre-release: "v1.2.3-rc.1+exp-2" gives pre-release rc, 1 and build exp-2.
  if (auto dash = s.find('-'); dash != std::string_view::npos) {
    auto pre = TRY(parse_identifiers(s.substr(dash + 1), true, text));
    v.pre_release = std::move(pre);
    s = s.substr(0, dash);
  }
  auto core = split(s, '.');
  if (core.size() != 3) {
    return error("invalid version \"" + std::string(text) + "\": expected major.minor.patch");
  }
  std::uint64_t* fields[] = {&v.major, &v.minor, &v.patch};
  for (int i = 0; i < 3; ++i) {
    auto n = TRY(parse_number(core[i], text));
    *fields[i] = n;
  }
  return v;
}

// The leading v of the parsed text is not kept, so "v1.2.3" prints as "1.2.3".
std::string SemVer::to_string() const {
  std::string out =
      std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre_release.empty()) out += "-" + join(pre_release);
  if (!build.empty()) out += "+" + join(build);
  return out;
}

std::strong_ordering compare_precedence(const SemVer& a, const SemVer& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // A release ranks above any of its pre-releases.
  if (a.pre_release.empty() || b.pre_release.empty()) {
    return b.pre_release.size() == 0
               ? (a.pre_release.empty() ? std::strong_ordering::equal : std::strong_ordering::less)
               : std::strong_ordering::greater;
  }
  std::size_t n = std::min(a.pre_release.size(), b.pre_release.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (auto c = compare_identifier(a.pre_release[i], b.pre_release[i]); c != 0) return c;
  }
  // All shared identifiers were equal, so the longer list ranks higher: 1.0.0-alpha <
  // 1.0.0-alpha.1.
  return a.pre_release.size() <=> b.pre_release.size();
}

}  // namespace fw
