/*
 * Wraps libnotify. The first service initialises it once per process, and each show builds and
 * sends one notification, dropping any failure.
 */
#include "framework/notification/notification_service.h"

#include <libnotify/notify.h>

#include <mutex>
#include <tuple>

#include "framework/gobject_ptr.h"

namespace fw {
namespace {

std::once_flag init_once;

}  // namespace

NotificationService::NotificationService(std::string app_name) : app_name_(std::move(app_name)) {
  std::call_once(init_once, [this] { notify_init(app_name_.c_str()); });
}

void NotificationService::show(const std::string& title, const std::string& body) const {
  // Skips showing when libnotify reports it is not initialised, as after a failed notify_init.
  if (!notify_is_initted()) return;
  GObjectPtr<NotifyNotification> notification(
      notify_notification_new(title.c_str(), body.c_str(), nullptr));
  if (!notification) return;
  // Nobody is told when the desktop shows no notification.
  GErrorHolder error;
  std::ignore = notify_notification_show(notification.get(), &error.out);
}

}  // namespace fw
