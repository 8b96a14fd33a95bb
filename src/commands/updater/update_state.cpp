/*
 * Answers get_update_state by combining the held and offered versions from UpdateManager with the
 * app's package version into one JSON object.
 */
#include "src/commands/updater/update_state.h"

#include "framework/json.h"
#include "framework/updater/semver.h"
#include "src/commands/updater/update_manager.h"

namespace velmorika {

using fw::text_or_null;

fw::Json UpdateState::to_json() const {
  fw::Json out = fw::Json::object();
  out["currentVersion"] = current_version;
  out["downloadedVersion"] = text_or_null(downloaded_version);
  out["offeredVersion"] = text_or_null(offered_version);
  return out;
}

fw::Json get_update_state(fw::App& app) {
  auto& manager = app.state<UpdateManager>();
  UpdateState state;
  state.downloaded_version = manager.downloaded_version();
  state.offered_version = manager.offered_version();
  const std::string& version = app.package_info().version;
  auto parsed = fw::SemVer::parse(version);
  // A version that parses as SemVer is sent as the parser prints it; one that does not parse is
  // passed through unchanged.
  state.current_version = parsed ? parsed->to_string() : version;
  return state.to_json();
}

}  // namespace velmorika
