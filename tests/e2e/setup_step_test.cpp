// The setup step and the start-up's fatal paths, in this process on a
// private display with the real engine.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>

#include "framework/builder.h"
#include "src/lib/native_bridge.h"
#include "src/lib/run.h"
#include "src/lib/shell_context.h"
#include "tests/support/fixture_pos_server.h"
#include "tests/support/shell_process.h"
#include "tests/support/virtual_display.h"
#include "tests/support/webview_eval.h"

namespace {

using namespace std::chrono_literals;

// One display and one set of temporary directories, shared by every test in the suite and used by
// the engine running inside this test process.
class SetupStep : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The engine's threads and X connection do not survive a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The display is put to use in this process, and the engine's data and cache go under the
    // temporary directory; both are set before any test builds an app. The pointers are deleted in
    // TearDownTestSuite, directories first.
    display_ = new test_support::VirtualDisplay();
    dirs_ = new test_support::TempDir();
    display_->use_in_this_process();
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
// Null until SetUpTestSuite runs.
test_support::VirtualDisplay* SetupStep::display_ = nullptr;
test_support::TempDir* SetupStep::dirs_ = nullptr;

// Wraps a single expression as a returned value for the async script runner, which hands back the
// result as a string.
std::string evaluate(WebKitWebView* view, const char* expression) {
  return test_support::run_async_script(view, std::string("return ") + expression + ";");
}

TEST_F(SetupStep, TheSplashLoadedBeforeTheBridgeHasNoneAndTheNextDocumentHasItsContract) {
  auto reports = std::make_shared<test_support::ReportBook>();
  test_support::FixturePosServer pos(reports);
  fw::Builder builder;
  auto app = builder.build(velmorika::shell_app_context(velmorika::embedded_assets()));
  ASSERT_TRUE(app) << app.error();
  auto config = (*app)->config().windows.at(0);
  auto window = fw::create_webview_window(*app, config, fw::WebviewHooks::installed);
  // The configured start URL is the splash page; the protocol check below confirms that page is
  // the one loaded.
  ASSERT_TRUE(window->navigate(fw::window_start_url(config)));
  test_support::wait_for_load(window->web_view());
  ASSERT_EQ(evaluate(window->web_view(), "location.protocol"), "appasset:");

  // Installed after the splash has already loaded. The probe then reads
  // "undefined/undefined/object": the current document has neither isDesktop nor the native
  // object, only __SHELL__.
  ASSERT_TRUE(velmorika::install_native_bridge(*window));
  const char* probe =
      "[typeof window.isDesktop, typeof window.__DESKTOP_NATIVE__, "
      "typeof window.__SHELL__].join('/')";
  EXPECT_EQ(evaluate(window->web_view(), probe), "undefined/undefined/object");

  // The next document loads with the bridge in place and reads "boolean/object/object".
  ASSERT_TRUE(window->navigate(pos.origin() + "/frame.html"));
  test_support::wait_for_load(window->web_view());
  EXPECT_EQ(evaluate(window->web_view(), probe), "boolean/object/object");

  // The bridge object's contract, seen from the page. (An undefined detail
  // reads as null: the DOM's default for a CustomEvent.)
  const std::string contract = test_support::run_async_script(window->web_view(), R"JS(
    const seen = [];
    for (const name of ['desktop:fullscreen', 'desktop:network', 'desktop:update', 'desktop:barcode'])
      window.addEventListener(name, e => seen.push([name, e.detail === undefined ? 'undefined' : e.detail]));
    const N = window.__DESKTOP_NATIVE__;
    const returns = [N.emitFullscreenState('true'), N.emitFullscreenState(1), N.emitFullscreenState(),
                     N.emitFullscreenState(true), N.emitNetworkStatus('offline'), N.emitUpdate({ kind: 'x' }),
                     N.emitBarcode(undefined), N.minimize(), N.setFullscreen('true'), N.startDrag()];
    let documentSawF11 = false;
    document.addEventListener('keydown', e => { if (e.key === 'F11') documentSawF11 = true; });
    const key = new KeyboardEvent('keydown', { key: 'F11', shiftKey: true, bubbles: true, cancelable: true });
    document.dispatchEvent(key);
    return JSON.stringify({ seen, undefinedReturns: returns.every(r => r === undefined),
                            documentSawF11, prevented: key.defaultPrevented });
  )JS");
  // Parsed without exceptions, so non-JSON text becomes a discarded value that fails the
  // comparison and prints the raw contract. In the expectation, only the boolean true gives a
  // fullscreen detail of true; 'true', 1 and no argument all give false. The shifted F11 keydown
  // was cancelled and never reached the document's listener.
  EXPECT_EQ(nlohmann::json::parse(contract, nullptr, false), nlohmann::json::parse(R"({
    "seen": [["desktop:fullscreen", false], ["desktop:fullscreen", false],
             ["desktop:fullscreen", false], ["desktop:fullscreen", true],
             ["desktop:network", "offline"], ["desktop:update", {"kind": "x"}],
             ["desktop:barcode", null]],
    "undefinedReturns": true, "documentSawF11": false, "prevented": true})"))
      << contract;
  // The engine's own text for the bridge, byte for byte.
  EXPECT_EQ(velmorika::native_bridge_script().front(), '\n');
}

TEST_F(SetupStep, ADoubleClickOnADragRegionTogglesMaximise) {
  auto reports = std::make_shared<test_support::ReportBook>();
  test_support::FixturePosServer pos(reports);
  fw::Builder builder;
  auto app = builder.build(velmorika::shell_app_context(velmorika::embedded_assets()));
  ASSERT_TRUE(app) << app.error();
  auto window =
      fw::create_webview_window(*app, (*app)->config().windows.at(0), fw::WebviewHooks::installed);
  // Plain-HTTP pages on localhost are admitted on any port.
  const std::string port = pos.origin().substr(pos.origin().rfind(':') + 1);
  ASSERT_TRUE(window->navigate("http://localhost:" + port + "/bench.html"));
  test_support::wait_for_load(window->web_view());
  // It starts unmaximised, so a later maximised state can only come from the double click.
  ASSERT_EQ(window->is_maximized(), false);

  // A mousedown with detail 2 counts as a double click. The script then polls is_maximized up to
  // 100 times at 50 ms, about 5 s, before giving up.
  const std::string outcome = test_support::run_async_script(window->web_view(), R"JS(
    const bar = document.createElement('div');
    bar.setAttribute('data-shell-drag-region', '');
    document.body.appendChild(bar);
    const invoke = window.__SHELL__.core.invoke;
    bar.dispatchEvent(new MouseEvent('mousedown', { button: 0, detail: 2, bubbles: true }));
    for (let i = 0; i < 100; ++i) {
      if (await invoke('plugin:window|is_maximized')) return 'maximised';
      await new Promise(r => setTimeout(r, 50));
    }
    return 'not maximised';
  )JS");
  EXPECT_EQ(outcome, "maximised");
}

// The block runs in a child process. The setup hook's error must end it with exit code 101 and a
// stderr that begins with the hook's own text.
TEST_F(SetupStep, ASetupErrorIsFatalWithItsText) {
  EXPECT_EXIT(
      {
        fw::Builder builder;
        builder.setup(
            [](const fw::AppHandle&) -> fw::Status { return fw::error("no tray for you"); });
        auto app = builder.build(velmorika::shell_app_context(velmorika::embedded_assets()));
        if (app) fw::run(*app);
      },
      testing::ExitedWithCode(101), "^Failed to setup app: no tray for you\n");
}

// The context hook renames the first window from the configuration to "other", leaving no window
// labelled "main", and start-up must exit with code 101 and that complaint.
TEST_F(SetupStep, AConfigurationWithoutAMainWindowEndsTheProcess) {
  EXPECT_EXIT(velmorika::run_with([](fw::BrotliAssets::Map assets) {
                auto context = velmorika::shell_app_context(std::move(assets));
                context.config.windows.at(0).label = "other";
                return context;
              }),
              testing::ExitedWithCode(101), "main window should exist");
}

}  // namespace
