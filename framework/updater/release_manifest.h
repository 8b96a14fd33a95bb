#pragma once
// The update endpoint's JSON manifest and the endpoint URL's placeholders.
#include <optional>
#include <string>
#include <string_view>

#include "framework/result.h"
#include "framework/updater/semver.h"

namespace fw {

struct ReleaseManifest {
  SemVer version;
  std::string version_text;  // as the manifest wrote it
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::string url;        // the download address for this platform
  std::string signature;  // Base64 of the minisign signature file
};

// Reads the manifest; the platform entry `platform_key` of "platforms" wins,
// else the top-level "url" and "signature".
Result<ReleaseManifest> parse_release_manifest(std::string_view json_text,
                                               std::string_view platform_key);

struct EndpointValues {
  std::string current_version;
  std::string target;  // e.g. "linux"
  std::string arch;    // e.g. "x86_64"
  std::string bundle_type;
};

// Replaces "{{name}}" and its percent-encoded form "%7B%7Bname%7D%7D" (either
// hex case) with the value, itself percent-encoded so it cannot change the
// URL's structure.
std::string fill_endpoint_placeholders(std::string_view url, const EndpointValues& values);

}  // namespace fw
