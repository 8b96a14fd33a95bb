#include "framework/notification/notification_service.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace {

// Without any session bus the notification is lost quietly.
TEST(NotificationServiceWithoutBus, ShowingFailsSilently) {
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velmorika-test-bus", 1);
  fw::NotificationService service("Velmorika POS");
  service.show("Velmorika POS", "body");
  SUCCEED();
}

}  // namespace
