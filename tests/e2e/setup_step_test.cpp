// The setup step and the start-up's fatal paths, in this process on a
// private display with the real engine.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>

#include "config/app_context.h"
#include "framework/builder.h"
#include "src/lib/native_bridge.h"
#include "src/lib/run.h"
#include "tests/support/fixture_pos_server.h"
#include "tests/support/shell_process.h"
#include "tests/support/virtual_display.h"

namespace {

using namespace std::chrono_literals;

class SetupStep : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The engine's threads and X connection do not survive a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    display_ = new test_support::VirtualDisplay();
    dirs_ = new test_support::TempDir();
    setenv("DISPLAY", display_->display().c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", display_->bus_address().c_str(), 1);
    setenv("XDG_DATA_HOME", (dirs_->path() / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (dirs_->path() / "cache").c_str(), 1);
  }
  static void TearDownTestSuite() {
    delete dirs_;
    delete display_;
  }
  static test_support::VirtualDisplay* display_;
  static test_support::TempDir* dirs_;
};
test_support::VirtualDisplay* SetupStep::display_ = nullptr;
test_support::TempDir* SetupStep::dirs_ = nullptr;

// Runs the main loop until the webview has loaded its page.
void wait_for_load(WebKitWebView* view) {
  bool done = false;
  auto id = g_signal_connect(view, "load-changed",
                             G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer d) {
                               if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(d) = true;
                             }),
                             &done);
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!done && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, TRUE);
  g_signal_handler_disconnect(view, id);
}

// Evaluates an expression in the page and returns its value as text.
std::string evaluate(WebKitWebView* view, const char* expression) {
  struct Result {
    bool done = false;
    std::string text;
  } result;
  webkit_web_view_evaluate_javascript(
      view, expression, -1, nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* async, gpointer data) {
        auto* r = static_cast<Result*>(data);
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), async, &error);
        if (value) {
          char* text = jsc_value_to_string(value);
          r->text = text;
          g_free(text);
          g_object_unref(value);
        } else {
          r->text = std::string("error: ") + (error ? error->message : "?");
          if (error) g_error_free(error);
        }
        r->done = true;
      },
      &result);
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!result.done && std::chrono::steady_clock::now() < deadline)
    g_main_context_iteration(nullptr, TRUE);
  return result.text;
}

TEST_F(SetupStep, TheSplashLoadedBeforeTheBridgeHasNoneAndTheNextDocumentHasIt) {
  auto reports = std::make_shared<test_support::ReportBook>();
  test_support::FixturePosServer pos(reports);
  fw::Builder builder;
  auto app = builder.build(velmorika::build_app_context(velmorika::embedded_assets()));
  ASSERT_TRUE(app) << app.error();
  auto config = (*app)->config().windows.at(0);
  auto window = fw::create_webview_window(*app, config, true);
  ASSERT_TRUE(window->navigate(fw::window_start_url(config)));
  wait_for_load(window->web_view());
  ASSERT_EQ(evaluate(window->web_view(), "location.protocol"), "appasset:");

  ASSERT_TRUE(velmorika::install_native_bridge(*window));
  const char* probe = "[typeof window.isDesktop, typeof window.__DESKTOP_NATIVE__, "
                      "typeof window.__SHELL__].join('/')";
  EXPECT_EQ(evaluate(window->web_view(), probe), "undefined/undefined/object");

  ASSERT_TRUE(window->navigate(pos.origin() + "/frame.html"));
  wait_for_load(window->web_view());
  EXPECT_EQ(evaluate(window->web_view(), probe), "boolean/object/object");
  // The engine's own text for the bridge, byte for byte.
  EXPECT_EQ(velmorika::native_bridge_script().front(), '\n');
}

TEST_F(SetupStep, ASetupErrorIsFatalWithItsText) {
  EXPECT_EXIT(
      {
        fw::Builder builder;
        builder.setup(
            [](const fw::AppHandle&) -> fw::Status { return fw::error("no tray for you"); });
        auto app = builder.build(velmorika::build_app_context(velmorika::embedded_assets()));
        if (app) fw::run(*app);
      },
      testing::ExitedWithCode(101), "^Failed to setup app: no tray for you\n");
}

TEST_F(SetupStep, AConfigurationWithoutAMainWindowEndsTheProcess) {
  EXPECT_EXIT(velmorika::run_with([](fw::BrotliAssets::Map assets) {
                auto context = velmorika::build_app_context(std::move(assets));
                context.config.windows.at(0).label = "other";
                return context;
              }),
              testing::ExitedWithCode(101), "main window should exist");
}

}  // namespace
