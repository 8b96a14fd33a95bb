// The GTK window's state answers follow the window manager: a real window on
// a private display with openbox.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "framework/gtk/webview_window.h"
#include "framework/panic.h"
#include "src/lib/window_commands.h"
#include "tests/support/virtual_display.h"

namespace {

using namespace std::chrono_literals;

// Runs the main loop until the condition holds or the time is up.
bool pump_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 30s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(10000);
  }
  return true;
}

TEST(GtkWindowState, FullscreenMaximiseAndMinimiseFollowTheWindowManager) {
  test_support::VirtualDisplay display({.width = 1600, .height = 1000});
  display.use_in_this_process();
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));

  fw::WindowConfig config;
  config.label = "main";
  config.width = 800;
  config.height = 600;
  config.decorations = false;
  fw::GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  auto window =
      fw::GtkWebviewWindow::create(config, webkit_web_context_get_default(), content.get());
  std::vector<fw::WindowEvent> events;
  window->on_event([&](const fw::WindowEvent& event) { events.push_back(event); });
  auto& w = *window;
  ASSERT_TRUE(pump_until([&] { return w.is_visible().value_or(false); }));
  ASSERT_TRUE(pump_until([&] { return !events.empty(); }));  // first size

  // Fullscreen through the toggle command: the answer changes only when the
  // window manager has done it, and the window then covers the screen.
  EXPECT_EQ(velmorika::toggle_fullscreen_window(w), fw::Result<nlohmann::ordered_json>(true));
  EXPECT_TRUE(pump_until([&] { return w.is_fullscreen().value_or(false); }));
  EXPECT_TRUE(pump_until([&] {
    for (const auto& e : events)
      if (e.kind == fw::WindowEventKind::resized && e.width == 1600 && e.height == 1000)
        return true;
    return false;
  })) << "no resize to the screen's size; last: "
      << events.back().width << "x" << events.back().height;
  EXPECT_EQ(velmorika::toggle_fullscreen_window(w), fw::Result<nlohmann::ordered_json>(false));
  EXPECT_TRUE(pump_until([&] { return !w.is_fullscreen().value_or(true); }));

  ASSERT_TRUE(velmorika::toggle_maximize_window(w));
  EXPECT_TRUE(pump_until([&] { return w.is_maximized().value_or(false); }));
  EXPECT_EQ(velmorika::is_maximized_window(w), fw::Result<nlohmann::ordered_json>(true));
  ASSERT_TRUE(velmorika::toggle_maximize_window(w));
  EXPECT_TRUE(pump_until([&] { return !w.is_maximized().value_or(true); }));

  ASSERT_TRUE(velmorika::minimize_window(w));
  EXPECT_TRUE(pump_until([&] { return w.is_minimized().value_or(false); }));
  ASSERT_TRUE(w.show());
  ASSERT_TRUE(w.unminimize());
  ASSERT_TRUE(w.set_focus());
  EXPECT_TRUE(pump_until([&] { return !w.is_minimized().value_or(true); }));

  // Closing destroys the window; its answers then fail instead of lying.
  ASSERT_TRUE(velmorika::close_window(w));
  EXPECT_TRUE(pump_until([&] { return window->destroyed(); }));
  EXPECT_FALSE(velmorika::is_fullscreen_window(w));
}

// A handler of the window's end runs inside GTK's destroy signal: a panic
// there is the fatal exit, never an exception unwinding through GTK.
TEST(GtkWindowStateDeathTest, APanicInADestroyedHandlerIsTheFatalExit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        test_support::VirtualDisplay display;
        display.use_in_this_process();
        if (!gtk_init_check(nullptr, nullptr)) std::_Exit(2);
        fw::WindowConfig config;
        config.label = "main";
        fw::GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
        auto window =
            fw::GtkWebviewWindow::create(config, webkit_web_context_get_default(), content.get());
        window->on_destroyed([] { fw::panic("destroyed handler broke"); });
        std::ignore = window->close();
        pump_until([] { return false; }, 10s);
        std::_Exit(3);
      },
      testing::ExitedWithCode(101), "destroyed handler broke");
}

}  // namespace
