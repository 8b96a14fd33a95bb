// The window's first pixels: a window shows its placeholder colour from its
// first paint until its web view has drawn a page, so the user sees the
// splash's blue at once, then the splash, with no other colour between.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "framework/gtk/webview_window.h"
#include "tests/support/eventually.h"
#include "tests/support/http_server.h"
#include "tests/support/shell_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_display.h"
#include "tests/support/x_screen_probe.h"

// Last: Xlib defines names (Status) that the headers above use.
#include <gdk/gdkx.h>

namespace {

using namespace std::chrono_literals;
using test_support::Rgb;

bool near(Rgb p, Rgb want) {
  return std::abs(p.r - want.r) <= 3 && std::abs(p.g - want.g) <= 3 && std::abs(p.b - want.b) <= 3;
}
bool splash_blue(Rgb p) { return near(p, {0x0e, 0x2a, 0x5f}); }
// The splash's text and spinner are white (or white blended into the blue).
bool light(Rgb p) { return p.r > 160 && p.g > 160 && p.b > 160; }

test_support::ServerResponse stall(const test_support::ServerRequest&) {
  return test_support::ServerResponse::hang();
}

class WindowPlaceholder : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    display_ = new test_support::VirtualDisplay();
    dirs_ = new test_support::TempDir();
    display_->use_in_this_process();
    setenv("XDG_DATA_HOME", (dirs_->path() / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (dirs_->path() / "cache").c_str(), 1);
    gtk_init(nullptr, nullptr);
  }
  static void TearDownTestSuite() {
    delete dirs_;
    delete display_;
  }

  static bool iterate_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + test_support::kEventuallyTimeout;
    while (!done() && std::chrono::steady_clock::now() < deadline)
      if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(5ms);
    return done();
  }

  static std::string x_id(const fw::GtkWebviewWindow& window) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window.gtk_window()));
    return gdk ? std::to_string(gdk_x11_window_get_xid(gdk)) : "";
  }

  static inline test_support::VirtualDisplay* display_ = nullptr;
  static inline test_support::TempDir* dirs_ = nullptr;
};

// A web view whose page never comes draws nothing: the window shows its
// placeholder, on every pixel, until the placeholder is ended.
TEST_F(WindowPlaceholder, ShownUntilEnded) {
  test_support::HttpServer never(stall);
  fw::WindowConfig config;
  config.width = 400;
  config.height = 300;
  config.decorations = false;
  config.placeholder_color = "#0e2a5f";
  fw::GObjectPtr<WebKitWebContext> context(webkit_web_context_new());
  fw::GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  auto window = fw::GtkWebviewWindow::create(config, context.get(), content.get());
  ASSERT_TRUE(window->navigate(never.url("/")));

  std::optional<test_support::WindowPixels> seen;
  EXPECT_TRUE(iterate_until([&] {
    seen = test_support::window_pixels(display_->display(), x_id(*window));
    return seen && seen->share(splash_blue) > 0.99;
  })) << "placeholder on "
      << (seen ? seen->share(splash_blue) * 100 : 0) << "% of the window";

  window->end_placeholder();
  EXPECT_TRUE(iterate_until([&] {
    seen = test_support::window_pixels(display_->display(), x_id(*window));
    return seen && seen->share(splash_blue) < 0.01;
  })) << "placeholder still on "
      << (seen ? seen->share(splash_blue) * 100 : 0) << "%";
}

// A window shown before the engine sets itself up: the thread that would
// paint it is busy for a few hundred milliseconds, and the window must be its
// colour all the same. Here nothing iterates the main loop, so GTK never
// paints it; only the display server can.
TEST_F(WindowPlaceholder, AWindowShownEarlyIsItsColourBeforeAnyPaintOfOurs) {
  fw::WindowConfig config;
  config.width = 400;
  config.height = 300;
  config.decorations = false;
  config.placeholder_color = "#0e2a5f";
  fw::ShownToplevel shown = fw::GtkWebviewWindow::show_toplevel(config);
  gdk_display_flush(gdk_display_get_default());
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(shown.window));
  ASSERT_NE(gdk, nullptr);
  const std::string id = std::to_string(gdk_x11_window_get_xid(gdk));

  std::optional<test_support::WindowPixels> seen;
  EXPECT_TRUE(test_support::eventually([&] {
    seen = test_support::window_pixels(display_->display(), id);
    return seen && seen->share(splash_blue) > 0.99;
  })) << "placeholder on "
      << (seen ? seen->share(splash_blue) * 100 : 0) << "% of the window";
  gtk_widget_destroy(GTK_WIDGET(shown.window));
}

// The real shell, watched from its window's first appearance until its
// splash is drawn: every look shows the splash's blue (the placeholder, then
// the splash itself), never the toolkit's own window colour first.
TEST_F(WindowPlaceholder, TheShellShowsTheSplashBlueFirst) {
  test_support::HttpServer shop(stall);
  test_support::ShellProcess shell(*display_,
                                   {.pos_url = "http://" + shop.authority(), .extra_env = {}});
  const std::string window = test_support::shell_main_window(*display_, shell);
  ASSERT_FALSE(window.empty()) << shell.stderr_text();

  int looks = 0, other = 0;
  double worst = 1;
  const bool splash = test_support::eventually([&] {
    auto seen = test_support::window_pixels(display_->display(), window);
    if (!seen) return false;
    ++looks;
    // The splash is blue but for its few white marks; the toolkit's
    // own window colour is a light grey.
    const double blue = seen->share(splash_blue), white = seen->share(light);
    if (blue < 0.8) {
      ++other;
      worst = std::min(worst, blue);
    }
    return blue > 0.8 && white > 0.001;
  });
  EXPECT_TRUE(splash) << shell.stderr_text();
  EXPECT_EQ(other, 0) << other << " of " << looks << " looks showed another colour (on "
                      << (1 - worst) * 100 << "% of the window at worst)";
}

// From the splash to the POS page: between the POS document's arrival and
// its first frame the web view draws nothing, and every look still shows the
// splash's blue or the POS page's white, never the toolkit's grey.
TEST_F(WindowPlaceholder, NothingButTheSplashBetweenItAndThePosPage) {
  // The page's style sheet trickles in over a second or so: the document is
  // in, but nothing of it can be drawn until the sheet is complete.
  test_support::HttpServer shop([](const test_support::ServerRequest& request) {
    if (request.target == "/slow.css") {
      auto sheet = test_support::ServerResponse::text("p { margin: 0 }");
      sheet.headers = {{"Content-Type", "text/css"}};
      sheet.chunk_size = 1;
      sheet.chunk_delay = 80ms;
      return sheet;
    }
    auto page = test_support::ServerResponse::text(
        "<!doctype html><html><head><link rel=stylesheet href='/slow.css'></head>"
        "<body style='margin:0;background:#fff'><p>till</p></body></html>");
    page.headers = {{"Content-Type", "text/html"}};
    return page;
  });
  test_support::ShellProcess shell(*display_,
                                   {.pos_url = "http://" + shop.authority(), .extra_env = {}});
  const std::string window = test_support::shell_main_window(*display_, shell);
  ASSERT_FALSE(window.empty()) << shell.stderr_text();
  const auto white = [](Rgb p) { return near(p, {255, 255, 255}); };
  int looks = 0, other = 0;
  const bool pos = test_support::eventually([&] {
    auto seen = test_support::window_pixels(display_->display(), window);
    if (!seen) return false;
    ++looks;
    if (seen->share(white) > 0.9) return true;
    if (seen->share(splash_blue) < 0.8) ++other;
    return false;
  });
  EXPECT_TRUE(pos) << shell.stderr_text();
  EXPECT_EQ(other, 0) << other << " of " << looks << " looks showed neither page";
}

}  // namespace
