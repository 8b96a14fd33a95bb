#include "src/commands/updater/update_manager.h"

#include <utility>

namespace velmorika {

UpdateManager::UpdateManager(UpdateManager&& other) noexcept
    : offered_version_(std::move(other.offered_version_)),
      downloaded_update_(std::move(other.downloaded_update_)) {}

std::optional<std::string> UpdateManager::offered_version() const {
  std::lock_guard lock(offered_mutex_);
  return offered_version_;
}

bool UpdateManager::offer_if_new(const std::string& version) {
  // One lock for the comparison and the store: of checks that find the same
  // new version at once, only one announces it.
  std::lock_guard lock(offered_mutex_);
  if (offered_version_ == version) return false;
  offered_version_ = version;
  return true;
}

void UpdateManager::store_download(DownloadedUpdate update) {
  std::optional<DownloadedUpdate> old;
  {
    std::lock_guard lock(downloaded_mutex_);
    old = std::exchange(downloaded_update_, std::move(update));
  }
  // `old` (possibly a large installer) is freed here, outside the lock.
}

std::optional<DownloadedUpdate> UpdateManager::take_download() {
  std::lock_guard lock(downloaded_mutex_);
  return std::exchange(downloaded_update_, std::nullopt);
}

std::optional<std::string> UpdateManager::downloaded_version() const {
  std::lock_guard lock(downloaded_mutex_);
  if (!downloaded_update_) return std::nullopt;
  return downloaded_update_->version;
}

bool UpdateManager::holds_download() const {
  std::lock_guard lock(downloaded_mutex_);
  return downloaded_update_.has_value();
}

}  // namespace velmorika
