/*
 * Shows one desktop notification by passing the title and body to the app's managed notification
 * service.
 */
#include "src/commands/updater/show_notification.h"

#include "framework/notification/notification_service.h"

namespace velmorika {

void show_notification(fw::App& app, const std::string& title, const std::string& body) {
  app.state<fw::NotificationService>().show(title, body);
}

}  // namespace velmorika
