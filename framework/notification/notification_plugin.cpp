/*
 * Builds the "notification" plugin, whose init registers a NotificationService named after the
 * configured product name.
 */
#include "framework/notification/notification_plugin.h"

#include "framework/notification/notification_service.h"

namespace fw {

Plugin notification_plugin() {
  Plugin plugin;
  plugin.name = "notification";
  plugin.init = [](const AppHandle& app) {
    app->manage(NotificationService(app->config().product_name));
  };
  return plugin;
}

}  // namespace fw
