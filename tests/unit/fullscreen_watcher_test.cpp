/*
 * Checks that the fullscreen watcher reads the window's fullscreen state only on resize and focus
 * events, and that it evaluates a push script only when the state differs from the last one it
 * knew. watched_window builds a window double with a given state at setup, attaches the watcher
 * through an app whose dispatcher runs posted work inline, and checks that exactly one handler was
 * registered. Each test then changes the double's fullscreen, query_error or eval_fails fields,
 * fires events and compares the scripts the window recorded with the two push lines.
 */
#include "src/lib/fullscreen_watcher.h"

#include <gtest/gtest.h>

#include "framework/dispatcher.h"
#include "tests/support/window_double.h"

namespace {

using test_support::WindowDouble;

// The exact scripts expected; the optional chaining lets them run without error on a page that
// lacks the bridge.
const std::string push_true = "window.__DESKTOP_NATIVE__?.emitFullscreenState?.(true);";
const std::string push_false = "window.__DESKTOP_NATIVE__?.emitFullscreenState?.(false);";

const fw::WindowEvent resized{fw::WindowEventKind::resized, false, 800, 600};
const fw::WindowEvent focus_gained{fw::WindowEventKind::focused, true};
const fw::WindowEvent focus_lost{fw::WindowEventKind::focused, false};

// Attaches the watcher the way setup does, through an app whose main loop
// runs posted work at once.
std::shared_ptr<WindowDouble> watched_window(bool fullscreen_at_setup,
                                             std::optional<std::string> query_error = {}) {
  auto window = std::make_shared<WindowDouble>();
  window->fullscreen = fullscreen_at_setup;
  window->query_error = std::move(query_error);
  auto app = std::make_shared<fw::App>(fw::Context{}, fw::make_inline_dispatcher());
  velmorika::attach_fullscreen_watcher(*app, window);
  EXPECT_EQ(window->handler_count(), 1u);
  return window;
}

TEST(FullscreenWatcher, FocusAndResizeWithoutAChangePushNothing) {
  auto window = watched_window(false);
  window->fire(resized);
  window->fire(focus_gained);
  window->fire(focus_lost);
  EXPECT_TRUE(window->scripts.empty());
}

// Trace: the first resize sees true and pushes it, the second resize and the focus gain see no
// change, and the focus loss sees false and pushes it.
TEST(FullscreenWatcher, PushesOnceForEachChangeSeenOnResizeOrFocus) {
  auto window = watched_window(false);
  window->fullscreen = true;
  window->fire(resized);
  window->fire(resized);
  window->fire(focus_gained);
  window->fullscreen = false;
  window->fire(focus_lost);
  EXPECT_EQ(window->scripts, (std::vector<std::string>{push_true, push_false}));
}

// None of these kinds reads the state, so the change to true is still unseen when the first resize
// arrives and pushes it.
TEST(FullscreenWatcher, OtherEventsDoNotReadTheState) {
  auto window = watched_window(false);
  window->fullscreen = true;
  for (auto kind : {fw::WindowEventKind::moved, fw::WindowEventKind::close_requested,
                    fw::WindowEventKind::destroyed, fw::WindowEventKind::page_loaded,
                    fw::WindowEventKind::other})
    window->fire({kind});
  EXPECT_TRUE(window->scripts.empty());
  window->fire(resized);
  EXPECT_EQ(window->scripts, std::vector<std::string>{push_true});
}

TEST(FullscreenWatcher, AlreadyFullscreenAtSetupPushesNothingUntilItLeaves) {
  auto window = watched_window(true);
  window->fire(resized);
  window->fire(focus_gained);
  EXPECT_TRUE(window->scripts.empty());
  window->fullscreen = false;
  window->fire(resized);
  EXPECT_EQ(window->scripts, std::vector<std::string>{push_false});
}

// The query fails at setup, so the watcher starts from false; once the query works, the still
// fullscreen window counts as a change.
TEST(FullscreenWatcher, AFailingQueryAtSetupStartsFromFalse) {
  auto window = watched_window(true, "no state");
  window->query_error.reset();
  window->fire(resized);
  EXPECT_EQ(window->scripts, std::vector<std::string>{push_true});
}

// A failing query is read as false: the first resize pushes false, and the later events see false
// again and push nothing.
TEST(FullscreenWatcher, AQueryThatStartsFailingWhileFullscreenPushesFalseOnce) {
  auto window = watched_window(true);
  window->query_error = "no state";
  window->fire(resized);
  window->fire(focus_gained);
  window->fire(resized);
  EXPECT_EQ(window->scripts, std::vector<std::string>{push_false});
}

// The failed evaluation still updates the known state to true, so the second resize finds no
// change and nothing is ever recorded.
TEST(FullscreenWatcher, ALostPushIsNotRetried) {
  auto window = watched_window(false);
  window->fullscreen = true;
  window->eval_fails = true;
  window->fire(resized);
  window->eval_fails = false;
  window->fire(resized);
  EXPECT_TRUE(window->scripts.empty());
}

}  // namespace
