#include "src/commands/updater/update_state.h"

#include "framework/updater/semver.h"
#include "src/commands/updater/update_manager.h"

namespace velmorika {
namespace {

nlohmann::ordered_json text_or_null(const std::optional<std::string>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

}  // namespace

nlohmann::ordered_json UpdateState::to_json() const {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["currentVersion"] = current_version;
  out["downloadedVersion"] = text_or_null(downloaded_version);
  out["offeredVersion"] = text_or_null(offered_version);
  return out;
}

nlohmann::ordered_json get_update_state(fw::App& app) {
  auto& manager = app.state<UpdateManager>();
  UpdateState state;
  state.downloaded_version = manager.downloaded_version();
  state.offered_version = manager.offered_version();
  const std::string& version = app.package_info().version;
  auto parsed = fw::SemVer::parse(version);
  state.current_version = parsed ? parsed->to_string() : version;
  return state.to_json();
}

}  // namespace velmorika
