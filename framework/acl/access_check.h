#pragma once
// The access check every page call passes after the invoke-key check and
// before any command runs: it judges the command name against the calling
// window, webview and page URL.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/acl/local_content.h"
#include "framework/acl/resolved_access.h"
#include "framework/result.h"

namespace fw {

// The framework's internal command that fetches channel data; every page may
// call it.
inline constexpr std::string_view kChannelFetchCommand = "plugin:__CHANNEL__|fetch";

// Names with this prefix address the framework's command sets; all others are
// the application's own commands.
inline constexpr std::string_view kFrameworkCommandPrefix = "plugin:";

struct AccessCall {
  std::string_view command;  // exactly as the page sent it
  std::string_view window_label;
  std::string_view webview_label;
  std::string_view page_url;
};

// Returns the remote origin in force for DynamicRemoteOrigin entries; the
// application registers it. Called at most once per check, and only when such
// an entry is looked at.
using OriginProvider = std::function<std::string()>;

struct AccessEnvironment {
  const ResolvedAccess& access;
  const LocalContent& local_content;
  // Names of the custom URI schemes registered with the framework; a page on
  // one of them is local.
  std::span<const std::string> custom_schemes;
  // May be empty: then no DynamicRemoteOrigin entry matches.
  OriginProvider remote_origin;
};

struct Admission {
  // The entries that admitted the call; empty for the calls admitted without
  // a lookup (own command from local content, channel data). They point into
  // the resolved access list, which outlives every call.
  std::vector<const ResolvedEntry*> matched;
};

// "Command <name> not allowed by ACL": the page's rejection value.
std::string not_allowed_message(std::string_view command);

Result<Admission> check_access(const AccessCall& call, const AccessEnvironment& environment);

}  // namespace fw
