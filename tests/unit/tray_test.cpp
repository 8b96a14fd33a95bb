/*
 * Tests the tray's menu, the menu model's checks, install_tray, and the icon and menu handlers.
 * TrayFixture builds an App with an inline dispatcher, a "main" window double and a process-exit
 * hook that records exit codes instead of ending the process. Its builder() lambda captures the
 * settings that install_tray passes and returns either the shared FakeTrayIcon or a preset error.
 * Tests then call the captured callbacks or the handlers directly and inspect the icon's recorded
 * menus and tooltip, the window's recorded requests and the exit codes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "framework/dispatcher.h"
#include "framework/panic.h"
#include "src/commands/updater/tray_menu_refresh.h"
#include "src/tray/install_tray.h"
#include "src/tray/tray_handlers.h"
#include "src/tray/tray_menu.h"
#include "src/tray/tray_state.h"
#include "tests/support/window_double.h"

namespace {

using test_support::WindowDouble;

// Each set_menu call is appended rather than replaced, so tests can count refreshes. When
// tooltip_error is set, set_tooltip fails and leaves tooltip unchanged.
class FakeTrayIcon : public fw::TrayIcon {
 public:
  std::vector<fw::Menu> menus;
  std::string tooltip;
  std::optional<std::string> tooltip_error;
  bool removed = false;

  fw::Status set_menu(fw::Menu menu) override {
    menus.push_back(std::move(menu));
    return {};
  }
  fw::Status set_tooltip(const std::string& text) override {
    if (tooltip_error) return fw::error(*tooltip_error);
    tooltip = text;
    return {};
  }
  void remove() override { removed = true; }
};

struct TrayFixture : ::testing::Test {
  // 32 × 32 pixels × 4 RGBA bytes gives 4096 bytes. The install test asserts that the tray
  // settings point at this same buffer.
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(32 * 32 * 4, 0x80);
  std::shared_ptr<FakeTrayIcon> icon = std::make_shared<FakeTrayIcon>();
  std::optional<fw::TrayIconSettings> settings;
  std::optional<std::string> build_error;
  std::shared_ptr<WindowDouble> window = std::make_shared<WindowDouble>("main");
  std::vector<int> exits;

  fw::AppHandle make_app(bool with_icon = true) {
    fw::Context context;
    if (with_icon) context.default_window_icon = fw::Image{pixels, 32, 32};
    auto app = std::make_shared<fw::App>(std::move(context), fw::make_inline_dispatcher());
    // With this hook in place, quitting records its code here instead of exiting the test process.
    app->set_process_exit([this](int code) { exits.push_back(code); });
    app->add_window(window);
    return app;
  }

  fw::TrayIconBuilder builder() {
    // settings is overwritten before the error check, so a failed build still shows what
    // install_tray asked for. build_error takes precedence over returning the icon.
    return [this](fw::App&, fw::TrayIconSettings s) -> fw::Result<std::shared_ptr<fw::TrayIcon>> {
      settings = std::move(s);
      if (build_error) return fw::error(*build_error);
      return icon;
    };
  }
};

std::vector<std::string> texts(const fw::Menu& menu) {
  std::vector<std::string> out;
  for (const auto& item : menu.items) out.push_back(item.text);
  return out;
}

TEST(TrayMenu, FiveItemsInDisplayOrderWithRestartAndUpdateOnlyWhenAnUpdateWaits) {
  // Both values of waiting must give the same five ids and texts in the same order. Only the
  // enabled flag of restart_update follows waiting.
  for (bool waiting : {false, true}) {
    SCOPED_TRACE(waiting);
    auto menu = velmorika::build_tray_menu(waiting);
    ASSERT_EQ(menu.items.size(), 5u);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"open", "Open Velmorika POS"},
        {"check_update", "Check for Updates"},
        {"restart_update", "Restart & Update"},
        {"restart", "Restart"},
        {"quit", "Quit"}};
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(menu.items[i].id, expected[i].first);
      EXPECT_EQ(menu.items[i].text, expected[i].second);
      // For example, with waiting false, restart_update gives false || false, so it is disabled.
      // Every other id compares unequal and is enabled.
      EXPECT_EQ(menu.items[i].enabled, expected[i].first != "restart_update" || waiting);
    }
  }
}

TEST(TrayMenuModel, RefusesItemsAndMenusThatCouldNotBeShownOrToldApart) {
  using enum fw::ItemState;
  EXPECT_FALSE(fw::make_menu_item("", "Text", enabled));
  EXPECT_FALSE(fw::make_menu_item("id", "", enabled));
  EXPECT_FALSE(fw::make_menu_item("id", "\xff\xfe", enabled));
  // make_menu refuses an empty item list, and the next case shows it also refuses duplicate ids
  // even when the texts differ.
  EXPECT_FALSE(fw::make_menu({}));
  auto a = *fw::make_menu_item("same", "A", enabled);
  auto b = *fw::make_menu_item("same", "B", disabled);
  EXPECT_FALSE(fw::make_menu({a, b}));
  // The item built with the disabled state reports enabled as false.
  EXPECT_FALSE(b.enabled);
}

TEST_F(TrayFixture, InstallBuildsTheIconWithItsSettingsTooltipAndState) {
  auto app = make_app();
  ASSERT_TRUE(velmorika::install_tray(app, builder()));
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->icon.width, 32);
  // Pointer equality: the settings must reference the fixture's pixel buffer itself.
  EXPECT_EQ(settings->icon.rgba.data(), pixels.data());
  EXPECT_FALSE(settings->menu_on_left_click);
  EXPECT_EQ(texts(settings->menu), texts(velmorika::build_tray_menu(false)));
  // At install nothing is waiting, so the third item, restart_update, starts disabled.
  EXPECT_FALSE(settings->menu.items[2].enabled);
  EXPECT_EQ(icon->tooltip, "Velmorika POS");
  // try_get yields null for an unmanaged type, so a non-null result shows that install registered
  // TrayState.
  EXPECT_NE(app->states().try_get<velmorika::TrayState>(), nullptr);

  // The handlers reach the app: a double click restores the main window.
  window->minimized = true;
  // Calling the captured callbacks, as the tray would, shows that install wired them to the app's
  // handlers.
  settings->on_icon_event({fw::TrayIconEventKind::double_click, fw::MouseButton::left});
  EXPECT_FALSE(window->minimized);
  settings->on_menu_event({"quit"});
  EXPECT_EQ(exits, std::vector<int>{0});
}

TEST_F(TrayFixture, InstallWithoutAWindowIconPanics) {
  auto app = make_app(false);
  try {
    (void)velmorika::install_tray(app, builder());
    FAIL() << "no panic";
  } catch (const fw::Panic& panic) {
    EXPECT_STREQ(panic.what(), "app icon required");
  }
  // The panic must come before the builder is called, so no settings were captured.
  EXPECT_FALSE(settings);
}

TEST_F(TrayFixture, InstallReturnsBuildAndTooltipErrorsAndRegistersNothing) {
  auto app = make_app();
  build_error = "no tray";
  EXPECT_EQ(velmorika::install_tray(app, builder()), fw::Status(fw::error("no tray")));
  build_error.reset();
  icon->tooltip_error = "no tooltip";
  // The tooltip is set after a successful build, and its failure is returned as well. Neither
  // failure leaves TrayState registered.
  EXPECT_EQ(velmorika::install_tray(app, builder()), fw::Status(fw::error("no tooltip")));
  EXPECT_EQ(app->states().try_get<velmorika::TrayState>(), nullptr);
}

TEST_F(TrayFixture, RefreshReplacesTheMenuWithTheUpdateItemEnabled) {
  auto app = make_app();
  ASSERT_TRUE(velmorika::install_tray(app, builder()));
  // The way the download code reaches it: registered state, from a worker.
  std::thread worker([&] { app->state<velmorika::TrayMenuRefresh>().refresh(true); });
  worker.join();
  // install_tray hands its menu over through the settings, not set_menu, so after install and one
  // refresh the icon has recorded exactly one menu.
  ASSERT_EQ(icon->menus.size(), 1u);
  EXPECT_EQ(texts(icon->menus[0]), texts(velmorika::build_tray_menu(true)));
  EXPECT_TRUE(icon->menus[0].items[2].enabled);
}

TEST_F(TrayFixture, OpenAndDoubleClicksShowRestoreAndFocusTheMainWindow) {
  auto app = make_app();
  // Opening the window requests show, then unminimize, then set_focus, in this order, and a double
  // click with any mouse button does the same.
  const std::vector<std::string> steps = {"show", "unminimize", "set_focus"};
  velmorika::on_tray_menu_event(app, {"open"});
  EXPECT_EQ(window->requests, steps);
  for (auto button : {fw::MouseButton::left, fw::MouseButton::right, fw::MouseButton::middle}) {
    window->requests.clear();
    velmorika::on_tray_icon_event(app, {fw::TrayIconEventKind::double_click, button});
    EXPECT_EQ(window->requests, steps);
  }
  // Each step runs even when the one before failed.
  window->requests.clear();
  // With request_error set, every request fails, yet all three steps are still recorded.
  window->request_error = "refused";
  velmorika::show_main_window(*app);
  EXPECT_EQ(window->requests, steps);
}

TEST_F(TrayFixture, SingleClicksAndUnknownItemsDoNothing) {
  auto app = make_app();
  for (auto button : {fw::MouseButton::left, fw::MouseButton::right})
    velmorika::on_tray_icon_event(app, {fw::TrayIconEventKind::click, button});
  // Ids are matched exactly, so case changes, a trailing space, an empty id and an unknown id all
  // do nothing.
  for (const char* id : {"", "Open", "open ", "unknown"}) velmorika::on_tray_menu_event(app, {id});
  EXPECT_TRUE(window->requests.empty());
  EXPECT_TRUE(exits.empty());
}

TEST_F(TrayFixture, WithoutAMainWindowOpenDoesNothing) {
  auto app = make_app();
  // Once the double reports these two webview labels, the test expects neither the open item nor a
  // double click to send any request to the window.
  window->set_webview_labels({"main", "intruder"});
  velmorika::on_tray_menu_event(app, {"open"});
  velmorika::on_tray_icon_event(app, {fw::TrayIconEventKind::double_click});
  EXPECT_TRUE(window->requests.empty());
}

TEST_F(TrayFixture, QuitExitsWithZeroAfterCleanUp) {
  auto app = make_app();
  ASSERT_TRUE(velmorika::install_tray(app, builder()));
  bool cleaned = false;
  app->add_cleanup([&] { cleaned = true; });
  // Quit must run the registered cleanup and also report exit code 0 through the hook.
  velmorika::on_tray_menu_event(app, {"quit"});
  EXPECT_TRUE(cleaned);
  EXPECT_EQ(exits, std::vector<int>{0});
}

TEST_F(TrayFixture, UpdateItemsEachStartTheirOwnTaskOnAWorker) {
  auto app = make_app();
  std::mutex mutex;
  std::condition_variable done;
  std::vector<std::pair<std::string, std::thread::id>> runs;
  auto record = [&](const char* name) {
    // name is captured by value because this lambda outlives the call to record. The other
    // captures refer to test locals that live until the end of the test.
    return [&, name](fw::AppHandle task_app) {
      EXPECT_EQ(task_app, app);
      std::lock_guard lock(mutex);
      runs.emplace_back(name, std::this_thread::get_id());
      done.notify_all();
    };
  };
  velmorika::TrayTasks tasks{record("check"), record("install")};
  // The three events must start two check tasks and one install task, each on a worker thread and
  // none of them exiting.
  for (const char* id : {"check_update", "check_update", "restart_update"})
    velmorika::on_tray_menu_event(app, {id}, tasks);

  std::unique_lock lock(mutex);
  // wait_for with a predicate rechecks runs.size() under the lock, so notifications sent before
  // the wait begins are not lost. Ten seconds caps a hang.
  ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(10), [&] { return runs.size() == 3; }));
  int checks = 0;
  for (const auto& [name, thread] : runs) {
    EXPECT_NE(thread, std::this_thread::get_id());
    checks += name == std::string("check");
  }
  EXPECT_EQ(checks, 2);
  EXPECT_TRUE(exits.empty());
}

}  // namespace
