#pragma once
// The reply of `get_update_state`.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "framework/app.h"

namespace velmorika {

struct UpdateState {
  std::string current_version;
  std::optional<std::string> downloaded_version;
  std::optional<std::string> offered_version;

  // {"currentVersion":..,"downloadedVersion":..,"offeredVersion":..}
  nlohmann::ordered_json to_json() const;
};

// The page command; never fails.
nlohmann::ordered_json get_update_state(fw::App& app);

}  // namespace velmorika
