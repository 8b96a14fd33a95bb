// libFuzzer entry for the update manifest reader: any bytes give a manifest
// or an error text, never an exception. A manifest's version is the one its
// text names and survives a round trip through its text form; precedence is
// antisymmetric. Filling the endpoint's placeholders with any values never
// adds a character that changes the URL's structure.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/updater/release_manifest.h"
#include "framework/updater/semver.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using fuzz::require;

std::strong_ordering reversed(std::strong_ordering order) { return 0 <=> order; }

bool same_version(const fw::SemVer& a, const fw::SemVer& b) {
  return a.major == b.major && a.minor == b.minor && a.patch == b.patch &&
         a.pre_release == b.pre_release && a.build == b.build;
}

void check_version(const fw::SemVer& version) {
  const auto again = fw::SemVer::parse(version.to_string());
  require(again.has_value());
  require(same_version(*again, version));
  require(compare_precedence(version, version) == std::strong_ordering::equal);
  static const char* const kOthers[] = {"0.0.0",          "1.1.29",
                                        "1.1.29-rc.1",    "1.1.29-rc.a",
                                        "1.1.29+build.7", "18446744073709551615.0.0"};
  for (const char* text : kOthers) {
    const auto other = fw::SemVer::parse(text);
    require(other.has_value());
    require(compare_precedence(version, *other) == reversed(compare_precedence(*other, version)));
  }
}

void check_manifest(std::string_view text, std::string_view platform) {
  fw::Result<fw::ReleaseManifest> manifest;
  try {
    manifest = fw::parse_release_manifest(text, platform);
  } catch (...) {
    std::abort();  // the reader promises errors as values
  }
  if (!manifest) {
    require(!manifest.error().empty());
    return;
  }
  const auto named = fw::SemVer::parse(manifest->version_text);
  require(named.has_value());
  require(same_version(*named, manifest->version));
  check_version(manifest->version);
}

std::size_t count_structural(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) {
    if (std::string_view("/?#@:&=+;,[]{}\\ ").find(c) != std::string_view::npos ||
        static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) {
      ++n;
    }
  }
  return n;
}

// The values come from the input too, so any byte may sit in them.
void check_placeholders(std::string_view text) {
  const std::size_t quarter = text.size() / 4;
  fw::EndpointValues values{std::string(text.substr(0, quarter)),
                            std::string(text.substr(quarter, quarter)),
                            std::string(text.substr(2 * quarter, quarter)), "appimage"};
  const std::string_view url = text.substr(3 * quarter);
  const std::string filled = fw::fill_endpoint_placeholders(url, values);
  require(count_structural(filled) <= count_structural(url));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_manifest(text, "linux-x86_64");
  check_manifest(text, "");
  if (const auto version = fw::SemVer::parse(text)) check_version(*version);
  check_placeholders(text);
  return 0;
}
