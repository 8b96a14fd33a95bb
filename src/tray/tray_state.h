#pragma once
// Keeps the tray icon reachable after setup. Its mutex is held only while a
// new menu is built and set; nothing on the main thread takes it.
#include <memory>
#include <mutex>
#include <utility>

#include "framework/tray/tray_icon.h"

namespace velmorika {

class TrayState {
 public:
  explicit TrayState(std::shared_ptr<fw::TrayIcon> tray_icon) : tray_icon_(std::move(tray_icon)) {}
  // Managed state is moved in once, before anyone can lock it.
  TrayState(TrayState&& other) noexcept : tray_icon_(std::move(other.tray_icon_)) {}

  // Runs fn with the icon while holding the lock.
  template <class F>
  auto with_tray_icon(F&& fn) {
    std::lock_guard lock(mutex_);
    return fn(*tray_icon_);
  }

 private:
  std::mutex mutex_;
  std::shared_ptr<fw::TrayIcon> tray_icon_;
};

}  // namespace velmorika
