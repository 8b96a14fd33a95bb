/*
 * Checks that a notification shown through the service reaches the test's notification server with
 * the app name, title and body unchanged.
 */
#include "framework/notification/notification_service.h"

#include <gtest/gtest.h>

#include "tests/support/notification_server.h"

namespace {

TEST(NotificationService, ShowsTitleAndBodyUnderTheAppName) {
  auto& server = test_support::shared_notification_server();
  // The server is shared by every test in this executable, so earlier notifications are cleared
  // before counting.
  server.clear();
  fw::NotificationService service("Velmorika POS");
  service.show("Velmorika POS", "You're running the latest version.");
  ASSERT_TRUE(server.wait_for(1));
  auto shown = server.notifications();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].app_name, "Velmorika POS");
  EXPECT_EQ(shown[0].title, "Velmorika POS");
  EXPECT_EQ(shown[0].body, "You're running the latest version.");
}

}  // namespace
