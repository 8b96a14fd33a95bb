/*
 * Decides whether a page may call a command. check_access builds a PageJudge for the call and
 * admits the application's own commands from local pages, and the channel fetch, without a lookup.
 * Any other call is looked up by its exact name, first in the resolved deny list and then in the
 * allow list. An entry applies when its label globs and its page context both match, and the
 * remote origin provider is called at most once per judge.
 */
#include "framework/acl/access_check.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "framework/acl/glob.h"
#include "framework/acl/page_location.h"

namespace fw {
namespace {

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(
      a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// A URL that did not parse is never local. Custom schemes are compared without regard to ASCII
// case.
bool is_local(const std::optional<PageLocation>& page, const LocalContent& local,
              std::span<const std::string> custom_schemes) {
  if (!page) return false;
  if (page->scheme == local.assets.scheme && page->hostname == local.assets.host) return true;
  if (page->scheme == local.frontend.scheme && page->hostname == local.frontend.host &&
      page->port == local.frontend.port) {
    return true;
  }
  return std::ranges::any_of(custom_schemes, [&](const std::string& scheme) {
    return equals_ignoring_ascii_case(page->scheme, scheme);
  });
}

bool any_glob_matches(const std::vector<std::string>& patterns, std::string_view label) {
  return std::ranges::any_of(patterns,
                             [label](const std::string& p) { return glob_match(p, label); });
}

// Everything one call is judged on, with the remote origin fetched lazily.
class PageJudge {
 public:
  PageJudge(const AccessCall& call, const AccessEnvironment& environment)
      : call_(call),
        environment_(environment),
        page_(parse_page_location(call.page_url)),
        local_(is_local(page_, environment.local_content, environment.custom_schemes)) {}

  bool local() const { return local_; }

  // Labels are checked first so that && skips context_matches, and with it the remote origin
  // fetch, for entries whose windows and webviews don't match.
  bool applies(const ResolvedEntry& entry) {
    const bool labels = any_glob_matches(entry.webviews, call_.webview_label) ||
                        any_glob_matches(entry.windows, call_.window_label);
    return labels && context_matches(entry.context);
  }

 private:
  bool context_matches(const PageContext& context) {
    if (std::holds_alternative<LocalContext>(context)) return local_;
    // A local page never satisfies a remote context, and an unparsed page URL satisfies none. What
    // is not RemoteUrl below is DynamicRemoteOrigin: with no provider, or an origin that doesn't
    // parse, it matches nothing.
    if (local_ || !page_) return false;
    if (const auto* remote = std::get_if<RemoteUrl>(&context)) {
      return remote->pattern.matches(page_->parts());
    }
    const auto& origin = remote_origin();
    return origin && same_origin(*page_, *origin);
  }

  const std::optional<PageLocation>& remote_origin() {
    if (!origin_fetched_) {
      // The flag is set even when there is no provider or its result doesn't parse, so the kept
      // nullopt is returned and the provider is not asked again.
      origin_fetched_ = true;
      if (environment_.remote_origin) origin_ = parse_page_location(environment_.remote_origin());
    }
    return origin_;
  }

  const AccessCall& call_;
  const AccessEnvironment& environment_;
  std::optional<PageLocation> page_;
  bool local_;
  bool origin_fetched_ = false;
  std::optional<PageLocation> origin_;
};

// The pointers refer into entries, so they stay valid as long as the resolved access list does.
std::vector<const ResolvedEntry*> applicable_entries(const CommandEntries& entries,
                                                     std::string_view command, PageJudge& judge) {
  std::vector<const ResolvedEntry*> matched;
  const auto found = entries.find(command);
  if (found == entries.end()) return matched;
  for (const auto& entry : found->second) {
    if (judge.applies(entry)) matched.push_back(&entry);
  }
  return matched;
}

}  // namespace

std::string not_allowed_message(std::string_view command) {
  return "Command " + std::string(command) + " not allowed by ACL";
}

Result<Admission> check_access(const AccessCall& call, const AccessEnvironment& environment) {
  PageJudge judge(call, environment);
  const bool framework_command = call.command.starts_with(kFrameworkCommandPrefix);
  // Framework commands are judged against the lists even from local pages.
  if (!framework_command && judge.local()) return Admission{};
  if (call.command == kChannelFetchCommand) return Admission{};

  // A matching deny entry wins over every allow entry for the same call.
  if (!applicable_entries(environment.access.denied, call.command, judge).empty()) {
    return error(not_allowed_message(call.command));
  }
  auto matched = applicable_entries(environment.access.allowed, call.command, judge);
  if (matched.empty()) return error(not_allowed_message(call.command));
  return Admission{std::move(matched)};
}

}  // namespace fw
