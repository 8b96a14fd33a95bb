#pragma once
// The reply of `get_update_state`.
#include <optional>
#include <string>

#include "framework/app.h"
#include "framework/json.h"

namespace velmorika {

struct UpdateState {
  std::string current_version;
  std::optional<std::string> downloaded_version;
  std::optional<std::string> offered_version;

  // {"currentVersion":..,"downloadedVersion":..,"offeredVersion":..}
  fw::Json to_json() const;
};

// The page command; never fails.
fw::Json get_update_state(fw::App& app);

}  // namespace velmorika
