// The splash on a slow network: the shop's server takes the connection and
// does not answer, and the window must show the splash page (not a blank
// area) until the POS document replaces it. Seen from outside on the real
// shell's window, and from inside on the splash document of the same start
// sequence run in this process.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "framework/builder.h"
#include "src/lib/shell_context.h"
#include "tests/support/eventually.h"
#include "tests/support/http_server.h"
#include "tests/support/shell_process.h"
#include "tests/support/virtual_display.h"
#include "tests/support/webview_eval.h"
#include "tests/support/x_screen_probe.h"

namespace {

using namespace std::chrono_literals;
using test_support::HttpServer;
using test_support::Rgb;
using test_support::ServerRequest;
using test_support::ServerResponse;

bool near(Rgb p, Rgb want) {
  return std::abs(p.r - want.r) <= 3 && std::abs(p.g - want.g) <= 3 && std::abs(p.b - want.b) <= 3;
}
bool splash_blue(Rgb p) { return near(p, {0x0e, 0x2a, 0x5f}); }
// The splash's text and spinner are white (or white blended into the blue).
bool light(Rgb p) { return p.r > 160 && p.g > 160 && p.b > 160; }

// A shop server on a bad day: the POS page request is taken and never answered.
ServerResponse stall(const ServerRequest&) { return ServerResponse::hang(); }

// A POS page on a white background that asks for one more resource once its
// document is in, so the server sees that the document arrived.
ServerResponse white_pos_page(const ServerRequest& request) {
  if (request.target == "/arrived.png") return ServerResponse::status_only(404, "Not Found");
  ServerResponse page = ServerResponse::text(
      "<!doctype html><html><body style='margin:0;background:#fff'>"
      "<p>till</p><img src='/arrived.png'></body></html>");
  page.headers = {{"Content-Type", "text/html"}};
  return page;
}

std::string origin_of(const HttpServer& server) { return "http://" + server.authority(); }

bool asked_for(const HttpServer& server, const std::string& target) {
  for (const auto& request : server.requests())
    if (request.target == target) return true;
  return false;
}

class Splash : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    display_ = new test_support::VirtualDisplay();
    dirs_ = new test_support::TempDir();
  }
  static void TearDownTestSuite() {
    delete dirs_;
    delete display_;
  }

  static inline test_support::VirtualDisplay* display_ = nullptr;
  static inline test_support::TempDir* dirs_ = nullptr;
};

TEST_F(Splash, TheRealShellShowsTheSplashWhileTheShopDoesNotAnswer) {
  HttpServer shop(stall);
  test_support::ShellProcess shell(*display_, {.pos_url = origin_of(shop), .extra_env = {}});
  const std::string window = test_support::shell_main_window(*display_, shell);
  ASSERT_FALSE(window.empty()) << shell.stderr_text();
  // Setup has asked for the POS page, which never comes.
  ASSERT_TRUE(test_support::eventually([&] { return shop.request_count() > 0; }))
      << shell.stderr_text();

  std::optional<test_support::WindowPixels> seen;
  const bool splash = test_support::eventually([&] {
    seen = test_support::window_pixels(display_->display(), window);
    return seen && seen->share(splash_blue) > 0.8 && seen->share(light) > 0.001;
  });
  ASSERT_TRUE(seen) << "the window could not be read";
  EXPECT_TRUE(splash) << "splash background on " << seen->share(splash_blue) * 100
                      << "% of the window, light pixels on " << seen->share(light) * 100 << "%";
  EXPECT_TRUE(shell.running());
}

TEST_F(Splash, TheRealShellReplacesTheSplashWithThePosPage) {
  HttpServer shop(white_pos_page);
  test_support::ShellProcess shell(*display_, {.pos_url = origin_of(shop), .extra_env = {}});
  const std::string window = test_support::shell_main_window(*display_, shell);
  ASSERT_FALSE(window.empty()) << shell.stderr_text();
  EXPECT_TRUE(test_support::eventually([&] { return asked_for(shop, "/arrived.png"); }))
      << shell.stderr_text();
  std::optional<test_support::WindowPixels> seen;
  EXPECT_TRUE(test_support::eventually([&] {
    seen = test_support::window_pixels(display_->display(), window);
    return seen && seen->share([](Rgb p) { return near(p, {255, 255, 255}); }) > 0.9;
  })) << "the POS page's white is not on screen";
}

// The same start sequence in this process, where the documents can be asked
// what they hold.
class SplashInProcess : public Splash {
 protected:
  static void SetUpTestSuite() {
    Splash::SetUpTestSuite();
    display_->use_in_this_process();
    setenv("XDG_DATA_HOME", (dirs_->path() / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (dirs_->path() / "cache").c_str(), 1);
  }

  // Starts the application whose setup navigates the main window to `url`,
  // as the shell's setup does; counts setup runs.
  fw::AppHandle start_app(const std::string& url) {
    fw::Builder builder;
    builder.setup([this, url](const fw::AppHandle& app) -> fw::Status {
      ++setup_runs_;
      return app->get_window("main")->navigate(url);
    });
    auto app = builder.build(velmorika::shell_app_context(velmorika::embedded_assets()));
    if (!app) throw std::runtime_error(app.error());
    (*app)->set_process_exit([](int) {});  // the test process goes on
    fw::start(*app);
    return *app;
  }

  static bool iterate_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + test_support::kEventuallyTimeout;
    while (!done() && std::chrono::steady_clock::now() < deadline)
      if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(5ms);
    return done();
  }

  static WebKitWebView* main_view(const fw::AppHandle& app) {
    auto window = std::dynamic_pointer_cast<fw::GtkWebviewWindow>(app->get_window("main"));
    return window ? window->web_view() : nullptr;
  }

  std::atomic<int> setup_runs_{0};
};

TEST_F(SplashInProcess, TheSplashStaysUntilThePosDocumentReplacesIt) {
  HttpServer shop(stall);
  auto app = start_app(shop.url("/"));
  ASSERT_TRUE(iterate_until([&] { return shop.request_count() > 0; }));
  EXPECT_EQ(setup_runs_, 1);
  WebKitWebView* view = main_view(app);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(test_support::run_async_script(view, "return location.protocol;"), "appasset:");
  EXPECT_EQ(test_support::run_async_script(view, "return document.body.innerText;"),
            "Velmorika POS\nConnecting to your shop\u2026");
}

TEST_F(SplashInProcess, ThePosPageStillArrivesAfterTheSplash) {
  HttpServer shop(white_pos_page);
  auto app = start_app(shop.url("/"));
  WebKitWebView* view = main_view(app);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(iterate_until([&] { return asked_for(shop, "/arrived.png"); }));
  EXPECT_EQ(setup_runs_, 1);
  const std::string text = test_support::run_async_script(view, "return document.body.innerText;");
  EXPECT_TRUE(text.starts_with("till")) << text;
}

}  // namespace
