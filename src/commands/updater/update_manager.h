#pragma once
// What the update commands share: the version last announced to the page and
// the downloaded update waiting for installation. Each lock is held only for
// a copy, a comparison or a swap, never across a wait or a call out.
#include <mutex>
#include <optional>
#include <string>

#include "src/commands/updater/downloaded_update.h"

namespace velmorika {

class UpdateManager {
 public:
  UpdateManager() = default;
  // Only for registration as managed state, before anyone shares it.
  UpdateManager(UpdateManager&& other) noexcept;

  std::optional<std::string> offered_version() const;
  // Stores `version` unless it equals the stored one byte for byte; returns
  // whether it was stored, i.e. whether the caller must announce it.
  bool offer_if_new(const std::string& version);

  // Replaces any held update.
  void store_download(DownloadedUpdate update);
  // Takes the held update out, leaving none.
  std::optional<DownloadedUpdate> take_download();
  std::optional<std::string> downloaded_version() const;
  bool holds_download() const;

 private:
  mutable std::mutex offered_mutex_;
  std::optional<std::string> offered_version_;
  mutable std::mutex downloaded_mutex_;
  std::optional<DownloadedUpdate> downloaded_update_;
};

}  // namespace velmorika
