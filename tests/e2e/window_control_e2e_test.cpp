// Window control of the real shell under Xvfb and openbox, driven from a
// fixture POS page and with real key presses, checked on the X window.
#include <gtest/gtest.h>

#include <thread>

#include "tests/support/driven_shell.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test_support::DrivenShell;
using test_support::WindowGeometry;

constexpr WindowGeometry kWholeScreen{0, 0, DrivenShell::kScreenWidth, DrivenShell::kScreenHeight};

json resolved(json value) { return json{{"ok", true}, {"value", std::move(value)}}; }
json rejected(const std::string& text) { return json{{"ok", false}, {"error", text}}; }

class WindowControl : public testing::Test {
 protected:
  void SetUp() override {
    // The page is ready once it has reported what it saw.
    ASSERT_FALSE(shell_.seen([](const json&) { return true; }).is_null()) << shell_.diagnostics();
    ASSERT_FALSE(shell_.window_id().empty()) << "no main window";
    ASSERT_TRUE(DrivenShell::eventually([&] { return !fullscreen(); }));
  }

  bool fullscreen() {
    return shell_.net_wm_state().find("_NET_WM_STATE_FULLSCREEN") != std::string::npos &&
           shell_.geometry() == kWholeScreen;
  }
  bool windowed() {
    const WindowGeometry g = shell_.geometry();
    return shell_.net_wm_state().find("_NET_WM_STATE_FULLSCREEN") == std::string::npos &&
           g.width == 1280 && g.height == 800;
  }
  bool maximised() {
    const std::string state = shell_.net_wm_state();
    return state.find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos &&
           state.find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos;
  }
  // The last fullscreen state the page was told, once it is `state`.
  json told_fullscreen(bool state) {
    return shell_.seen([&](const json& seen) {
      return !seen["fullscreen"].empty() && seen["fullscreen"].back() == state;
    });
  }
  void press(const std::string& keys) {
    shell_.x({"xdotool", "windowactivate", "--sync", shell_.window_id()});
    shell_.x({"xdotool", "key", "--clearmodifiers", keys});
  }

  DrivenShell shell_;
};

TEST_F(WindowControl, F11AndShiftF11ToggleRealFullscreenAndThePageIsTold) {
  press("F11");
  EXPECT_EQ(told_fullscreen(true)["fullscreen"].back(), true);
  EXPECT_TRUE(DrivenShell::eventually([&] { return fullscreen(); })) << shell_.net_wm_state();

  press("F11");
  EXPECT_EQ(told_fullscreen(false)["fullscreen"].back(), false);
  EXPECT_TRUE(DrivenShell::eventually([&] { return windowed(); })) << shell_.net_wm_state();

  press("shift+F11");
  const json seen = told_fullscreen(true);
  EXPECT_EQ(seen["fullscreen"].back(), true);
  EXPECT_TRUE(DrivenShell::eventually([&] { return fullscreen(); })) << shell_.net_wm_state();
  // The bridge took every F11 before the page's own listener.
  EXPECT_EQ(seen["documentF11"], 0) << seen;
  // Besides the native pushes, the bridge raised the event itself with the
  // command's reply.
  EXPECT_GT(seen["fullscreen"].size(), seen["nativeFullscreenPushes"].get<size_t>()) << seen;
}

TEST_F(WindowControl, ToggleFullscreenFallsBackToTheFrameworkWhenTheOwnCommandIsRefused) {
  // The framework's invoke cannot be replaced (read-only, frozen), but its
  // calls travel as DOM events: a capturing listener on the window sees each
  // one first, and answers the shell's own toggle with a refusal as the
  // access check would, before the shell hears of it.
  const json installed = shell_.step(R"JS(
    window.windowCalls = [];
    window.addEventListener('__shell_ipc_call__', function (event) {
      // "<id>:<call JSON>" out, "<id>:<reply JSON>" back.
      const colon = event.detail.indexOf(':');
      const id = event.detail.slice(0, colon), call = JSON.parse(event.detail.slice(colon + 1));
      if (call.cmd.includes('fullscreen')) windowCalls.push(call.cmd);
      if (call.cmd !== 'toggle_fullscreen_window') return;
      event.stopImmediatePropagation();
      const refusal = { ok: false, error: 'refused by the test' };
      setTimeout(() => document.dispatchEvent(
          new CustomEvent('__shell_ipc_reply__', { detail: id + ':' + JSON.stringify(refusal) })));
    }, true);
    window.__DESKTOP_NATIVE__.toggleFullscreen();
  )JS");
  ASSERT_EQ(installed, resolved(nullptr));
  EXPECT_TRUE(DrivenShell::eventually([&] { return fullscreen(); })) << shell_.net_wm_state();
  // The watcher tells the page at the next resize; the bridge adds nothing.
  json seen = told_fullscreen(true);
  EXPECT_EQ(seen["fullscreen"].size(), seen["nativeFullscreenPushes"].get<size_t>()) << seen;

  ASSERT_EQ(shell_.step("window.__DESKTOP_NATIVE__.toggleFullscreen();"), resolved(nullptr));
  EXPECT_TRUE(DrivenShell::eventually([&] { return windowed(); })) << shell_.net_wm_state();
  seen = told_fullscreen(false);
  EXPECT_EQ(seen["fullscreen"].size(), seen["nativeFullscreenPushes"].get<size_t>()) << seen;
  EXPECT_EQ(shell_.step("return windowCalls;"),
            resolved(json::array({"toggle_fullscreen_window", "plugin:window|is_fullscreen",
                                  "plugin:window|set_fullscreen", "toggle_fullscreen_window",
                                  "plugin:window|is_fullscreen", "plugin:window|set_fullscreen"})));
}

TEST_F(WindowControl, SetFullscreenWithoutItsArgumentIsRefusedAndChangesNothing) {
  EXPECT_EQ(shell_.step("return await invoke('set_fullscreen_window', {});"),
            rejected("invalid args `fullscreen` for command `set_fullscreen_window`: command "
                     "set_fullscreen_window missing required key fullscreen"));
  EXPECT_EQ(shell_.step("return await invoke('is_fullscreen_window');"), resolved(false));
  // A push would have been issued before the reply; give it time to land.
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(shell_.seen_now()["fullscreen"], json::array());
  EXPECT_TRUE(windowed()) << shell_.net_wm_state();

  // The same call with its argument does change the window.
  EXPECT_EQ(shell_.step("return await invoke('set_fullscreen_window', { fullscreen: true });"),
            resolved(nullptr));
  EXPECT_EQ(told_fullscreen(true)["fullscreen"].front(), true);
  EXPECT_TRUE(DrivenShell::eventually([&] { return fullscreen(); })) << shell_.net_wm_state();
}

TEST_F(WindowControl, MaximiseRestoreAndMinimiseThroughTheBridgeChangeTheRealWindow) {
  ASSERT_FALSE(maximised()) << shell_.net_wm_state();
  ASSERT_EQ(shell_.step("window.__DESKTOP_NATIVE__.toggleMaximize();"), resolved(nullptr));
  EXPECT_TRUE(DrivenShell::eventually([&] { return maximised(); })) << shell_.net_wm_state();
  EXPECT_EQ(shell_.step("return await invoke('is_maximized_window');"), resolved(true));

  ASSERT_EQ(shell_.step("window.__DESKTOP_NATIVE__.toggleMaximize();"), resolved(nullptr));
  EXPECT_TRUE(DrivenShell::eventually([&] { return !maximised(); })) << shell_.net_wm_state();
  EXPECT_EQ(shell_.step("return await invoke('is_maximized_window');"), resolved(false));

  ASSERT_EQ(shell_.step("window.__DESKTOP_NATIVE__.minimize();"), resolved(nullptr));
  EXPECT_TRUE(DrivenShell::eventually([&] { return shell_.iconic(); })) << shell_.net_wm_state();
  EXPECT_NE(shell_.net_wm_state().find("_NET_WM_STATE_HIDDEN"), std::string::npos);
  // A user brings it back (the window manager restores it on activation).
  shell_.x({"xdotool", "windowactivate", "--sync", shell_.window_id()});
  EXPECT_TRUE(DrivenShell::eventually([&] { return !shell_.iconic(); }));
  EXPECT_TRUE(windowed()) << shell_.net_wm_state();
}

TEST_F(WindowControl, CloseWindowClosesTheWindowAndTheProcessEnds) {
  // The page goes with its window: its step is never answered.
  shell_.pos().queue_step("window.__DESKTOP_NATIVE__.close();");
  EXPECT_EQ(shell_.shell().wait_for_exit(15s), 0) << shell_.diagnostics();
}

}  // namespace
