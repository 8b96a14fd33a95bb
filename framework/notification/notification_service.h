#pragma once
// Desktop notifications (freedesktop notifications over D-Bus, via libnotify).
#include <string>

namespace fw {

class NotificationService {
 public:
  // The app name is what the desktop shows as the sender; libnotify is
  // initialised once per process with the first service's name.
  explicit NotificationService(std::string app_name);

  // Shows one notification with a title and a body. Showing may fail (no
  // notification daemon, no session bus); that is deliberately ignored, as
  // a notification is never essential to the caller's outcome.
  void show(const std::string& title, const std::string& body) const;

  const std::string& app_name() const { return app_name_; }

 private:
  std::string app_name_;
};

}  // namespace fw
