#pragma once
// The rules every POS origin passes before the shell persists it, navigates
// to it or hands it to the page: HTTPS (plain HTTP only on the local
// machine), a host, no credentials, no path; returned in one canonical form.
#include <string>
#include <string_view>

#include "framework/result.h"

namespace velmorika {

inline constexpr std::string_view kInvalidPosUrl = "Invalid POS URL";
inline constexpr std::string_view kPosUrlMustUseHttps =
    "POS URL must use HTTPS (HTTP is allowed only for localhost)";
inline constexpr std::string_view kPosUrlNeedsPublicHost =
    "POS URL must contain a public host and no credentials";
inline constexpr std::string_view kPosUrlIsDeepLink = "POS URL must be an origin, not a deep link";

// Returns the normalised origin (e.g. "https://pos.example.com",
// "http://[::1]:3000") or the first rule's message. Pure; idempotent on its
// own results.
fw::Result<std::string> normalize_pos_origin(std::string_view input);

}  // namespace velmorika
