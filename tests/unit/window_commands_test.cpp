/*
 * Checks the window commands against a WindowDouble. The double records each request and each
 * evaluated script as strings, and it can be made to fail requests, state queries or script
 * evaluation. Each command yields a WindowCommandReply holding either a JSON value or an error.
 * The fullscreen commands also push the new state to the page with a script, and every command
 * refuses a window that hosts more than one webview.
 */
#include "src/lib/window_commands.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/window_double.h"

namespace {

using test_support::WindowDouble;
using velmorika::WindowCommandReply;
using Json = nlohmann::ordered_json;

// Pushed to the page after a fullscreen change. The optional chaining lets the script run
// harmlessly when the page defines no such bridge.
const std::string push_true = "window.__DESKTOP_NATIVE__?.emitFullscreenState?.(true);";
const std::string push_false = "window.__DESKTOP_NATIVE__?.emitFullscreenState?.(false);";

struct Command {
  const char* name;
  std::function<WindowCommandReply(fw::Window&)> run;
};

// Every command, so the refusal test covers all of them. set_fullscreen_window is wrapped with
// true to fit the shared one-argument signature.
const std::vector<Command> all_commands = {
    {"minimize_window", velmorika::minimize_window},
    {"toggle_maximize_window", velmorika::toggle_maximize_window},
    {"close_window", velmorika::close_window},
    {"start_drag_window", velmorika::start_drag_window},
    {"is_maximized_window", velmorika::is_maximized_window},
    {"is_fullscreen_window", velmorika::is_fullscreen_window},
    {"toggle_fullscreen_window", velmorika::toggle_fullscreen_window},
    {"set_fullscreen_window",
     [](fw::Window& w) { return velmorika::set_fullscreen_window(w, true); }},
};

// With two webview labels on the window, each command must fail before sending any request or
// running any script.
TEST(WindowCommands, AWindowSharedWithAnotherWebviewIsRefusedAndUntouched) {
  for (const auto& command : all_commands) {
    SCOPED_TRACE(command.name);
    WindowDouble window;
    window.set_webview_labels({"main", "other"});
    auto reply = command.run(window);
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error(), "current webview is not a WebviewWindow");
    EXPECT_TRUE(window.requests.empty());
    EXPECT_TRUE(window.scripts.empty());
  }
}

TEST(WindowCommands, SimpleRequestsReplyNullOrTheRequestError) {
  struct Case {
    std::function<WindowCommandReply(fw::Window&)> run;
    std::string request;
  };
  const std::vector<Case> cases = {{velmorika::minimize_window, "minimize"},
                                   {velmorika::close_window, "close"},
                                   {velmorika::start_drag_window, "start_dragging"}};
  // A success replies JSON null and sends exactly one request. A request error comes back as the
  // reply's error text, unchanged.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    WindowDouble window;
    EXPECT_EQ(c.run(window), WindowCommandReply(Json(nullptr)));
    EXPECT_EQ(window.requests, std::vector<std::string>{c.request});

    WindowDouble failing;
    failing.request_error = "no can do";
    EXPECT_EQ(c.run(failing), WindowCommandReply(fw::error("no can do")));
  }
}

TEST(WindowCommands, ToggleMaximizeRestoresMaximisesAndMaximisesWhenTheQuestionFails) {
  WindowDouble maximized;
  maximized.maximized = true;
  EXPECT_EQ(velmorika::toggle_maximize_window(maximized), WindowCommandReply(Json(nullptr)));
  EXPECT_EQ(maximized.requests, std::vector<std::string>{"unmaximize"});

  WindowDouble normal;
  EXPECT_EQ(velmorika::toggle_maximize_window(normal), WindowCommandReply(Json(nullptr)));
  EXPECT_EQ(normal.requests, std::vector<std::string>{"maximize"});

  // When the maximized question fails, the toggle maximizes even though the window is in fact
  // maximized.
  WindowDouble unknown;
  unknown.query_error = "no state";
  unknown.maximized = true;
  EXPECT_EQ(velmorika::toggle_maximize_window(unknown), WindowCommandReply(Json(nullptr)));
  EXPECT_EQ(unknown.requests, std::vector<std::string>{"maximize"});

  WindowDouble failing;
  failing.request_error = "refused";
  // A failing request is reported in place of the null reply.
  EXPECT_EQ(velmorika::toggle_maximize_window(failing), WindowCommandReply(fw::error("refused")));
}

TEST(WindowCommands, StateQuestionsReplyTheStateAndChangeNothing) {
  WindowDouble window;
  window.maximized = true;
  window.fullscreen = false;
  EXPECT_EQ(velmorika::is_maximized_window(window), WindowCommandReply(Json(true)));
  EXPECT_EQ(velmorika::is_fullscreen_window(window), WindowCommandReply(Json(false)));
  EXPECT_TRUE(window.requests.empty());
  EXPECT_TRUE(window.scripts.empty());

  // A failing query becomes the reply's error for both questions.
  window.query_error = "gone";
  EXPECT_EQ(velmorika::is_maximized_window(window), WindowCommandReply(fw::error("gone")));
  EXPECT_EQ(velmorika::is_fullscreen_window(window), WindowCommandReply(fw::error("gone")));
}

TEST(WindowCommands, ToggleFullscreenSetsPushesAndRepliesTheRequestedState) {
  struct Case {
    const char* name;
    bool fullscreen;
    std::optional<std::string> query_error;
    bool expected;
  };
  // When the fullscreen question fails, the toggle enters fullscreen regardless of the window's
  // real state.
  const Case cases[] = {{"enters", false, std::nullopt, true},
                        {"leaves", true, std::nullopt, false},
                        {"question fails: enters", true, "no state", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WindowDouble window;
    window.fullscreen = c.fullscreen;
    window.query_error = c.query_error;
    window.apply_requests = false;  // the reply must not be a second reading
    // The reply is the state that was requested, taken from the earlier reading inverted, not from
    // a fresh reading.
    EXPECT_EQ(velmorika::toggle_fullscreen_window(window), WindowCommandReply(Json(c.expected)));
    EXPECT_EQ(window.requests, std::vector<std::string>{c.expected ? "set_fullscreen(true)"
                                                                   : "set_fullscreen(false)"});
    EXPECT_EQ(window.scripts, std::vector<std::string>{c.expected ? push_true : push_false});
  }
}

TEST(WindowCommands, AFailedFullscreenSetIsRepliedAndPushesNothing) {
  WindowDouble window;
  window.request_error = "not now";
  // Both the toggle and the direct setter return the request error, and neither pushes a script.
  EXPECT_EQ(velmorika::toggle_fullscreen_window(window), WindowCommandReply(fw::error("not now")));
  EXPECT_EQ(velmorika::set_fullscreen_window(window, true),
            WindowCommandReply(fw::error("not now")));
  EXPECT_TRUE(window.scripts.empty());
}

// Setting the state the window already has still sends the request and pushes the script. Unlike
// the toggle, the setter replies null.
TEST(WindowCommands, SetFullscreenAsksAgainAndPushesEvenWithoutAChange) {
  WindowDouble window;
  window.fullscreen = true;
  EXPECT_EQ(velmorika::set_fullscreen_window(window, true), WindowCommandReply(Json(nullptr)));
  EXPECT_EQ(window.requests, std::vector<std::string>{"set_fullscreen(true)"});
  EXPECT_EQ(window.scripts, std::vector<std::string>{push_true});

  EXPECT_EQ(velmorika::set_fullscreen_window(window, false), WindowCommandReply(Json(nullptr)));
  EXPECT_EQ(window.scripts.back(), push_false);
}

// When the pushed script cannot be evaluated, the change and its reply still stand.
TEST(WindowCommands, ALostPushStillReplies) {
  WindowDouble window;
  window.eval_fails = true;
  EXPECT_EQ(velmorika::toggle_fullscreen_window(window), WindowCommandReply(Json(true)));
  EXPECT_TRUE(window.fullscreen);
}

}  // namespace
