// The real shell under a private X display with openbox and an XEmbed tray
// host, driven with xdotool like a user with a mouse; and the same shell
// beside a StatusNotifier watcher and host of the tests' own on the display's
// session bus, as on desktops that show items instead of XEmbed icons.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/eventually.h"
#include "tests/support/paths.h"
#include "tests/support/status_notifier_host.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_display.h"

namespace {

using namespace std::chrono_literals;
using test_support::ChildProcess;
using test_support::eventually;
using test_support::VirtualDisplay;
using test_support::words;

// The process (other than `except`) whose command line holds `marker`.
std::optional<pid_t> process_with_argument(const std::string& marker, pid_t except) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const auto name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    std::string cmdline((std::istreambuf_iterator<char>(in)), {});
    pid_t pid = std::stoi(name);
    if (pid != except && cmdline.find(std::string(1, '\0') + marker) != std::string::npos)
      return pid;
  }
  return std::nullopt;
}

// One text band of the menu picture: its rows and its darkest pixel.
struct Band {
  int top = 0, bottom = 0;
  int darkest = 255;
};

class TrayE2E : public ::testing::Test {
 protected:
  // The file the shell is started from.
  virtual std::filesystem::path executable() { return test_support::shell_executable(); }

  void SetUp() override {
    start_shell();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(await_main_window());
    ASSERT_TRUE(eventually([&] { return bool(icon_window()); })) << "no tray icon in the panel";
  }

  // The display with its tray host (and a session bus without a watcher),
  // then the shell.
  void start_shell(const std::function<void()>& before_shell = {}) {
    // The screen the tray test was drawn for; the tray host waits at the
    // bottom right.
    display_ = std::make_unique<VirtualDisplay>(
        test_support::DisplayOptions{.tray_host = true, .width = 1920, .height = 1080});
    if (before_shell) before_shell();
    marker_ = "--tray-e2e-" + std::to_string(std::random_device{}());
    auto env = display_->with_display(test_support::current_environment());
    for (const char* var : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
      env[var] = (dir_.path() / "xdg").string();
    env["NO_AT_BRIDGE"] = "1";
    env["VELMORIKA_POS_URL"] = "http://127.0.0.1:9";
    shell_ =
        std::make_unique<ChildProcess>(std::vector<std::string>{executable().string(), marker_},
                                       env, "", dir_.path() / "shell.log");
    shell_pid_ = shell_->pid();
    // The tray host's panel, found once: a search that walks the window tree
    // while a client's windows go away can fail.
    ASSERT_TRUE(eventually([&] {
      auto found = words(x({"xdotool", "search", "--name", "^panel$"}));
      if (!found.empty()) panel_ = found[0];
      return !found.empty();
    })) << "no tray panel";
  }

  // The main window's id is kept: it stays while the shell runs.
  bool await_main_window() {
    return eventually([&] {
      if (auto found = main_window()) main_ = *found;
      return !main_.empty();
    });
  }

  void TearDown() override {
    // A restarted shell is no child of ours: ended by its pid.
    if (restarted_ > 0 && kill(restarted_, 0) == 0) kill(restarted_, SIGKILL);
    shell_.reset();
    display_.reset();
  }

  std::string x(const std::vector<std::string>& argv) { return display_->run(argv).value_or(""); }

  test_support::WindowGeometry geometry(const std::string& window) {
    return display_->window_geometry(window);
  }

  std::vector<std::string> visible_windows() {
    return words(x({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(shell_pid_)}));
  }

  std::optional<std::string> main_window() {
    for (const auto& w : visible_windows())
      if (x({"xdotool", "getwindowname", w}) == "Velmorika POS\n") return w;
    return std::nullopt;
  }

  // The icon is the shell's small window embedded in the tray host's panel.
  std::optional<std::string> icon_window() {
    const auto tree = x({"xwininfo", "-tree", "-id", panel_});
    for (const auto& w : words(x({"xdotool", "search", "--pid", std::to_string(shell_pid_)}))) {
      std::ostringstream hex;
      hex << "0x" << std::hex << std::stoul(w);
      if (tree.find(hex.str() + " ") != std::string::npos) return w;
    }
    return std::nullopt;
  }

  // A popup menu: a mapped window of the shell, taller than the icon's
  // tooltip, that is not the main window.
  std::optional<std::string> menu_window() {
    for (const auto& w : visible_windows()) {
      if (w == main_) continue;
      auto g = geometry(w);
      if (g.width > 40 && g.height > 80) return w;
    }
    return std::nullopt;
  }

  void click_icon(const std::string& button, int repeat = 1) {
    auto icon = icon_window();
    ASSERT_TRUE(icon);
    x({"xdotool", "mousemove", "--window", *icon, "8", "8", "click", "--repeat",
       std::to_string(repeat), "--delay", "60", button});
  }

  // Opens the menu and finds its text bands, top to bottom (five once it
  // has drawn).
  std::vector<Band> open_menu(std::string& menu) {
    click_icon("3");
    std::optional<std::string> found;
    EXPECT_TRUE(eventually([&] { return bool(found = menu_window()); })) << "no menu";
    if (!found) return {};
    menu = *found;
    std::vector<Band> bands;
    eventually([&] { return (bands = menu_bands(menu)).size() == 5; });
    return bands;
  }

  std::vector<Band> menu_bands(const std::string& menu) {
    const auto picture = (dir_.path() / "menu.png").string();
    const auto raw = (dir_.path() / "menu.gray").string();
    x({"import", "-window", menu, picture});
    x({"convert", picture, "-colorspace", "gray", "-depth", "8", "gray:" + raw});
    const auto g = geometry(menu);
    std::ifstream in(raw, std::ios::binary);
    std::string pixels((std::istreambuf_iterator<char>(in)), {});
    std::vector<Band> bands;
    if (pixels.size() != size_t(g.width) * size_t(g.height)) return bands;
    bool in_band = false;
    // A margin keeps the menu's frame out of the picture.
    for (int row = 4; row + 4 < g.height; ++row) {
      int darkest = 255;
      for (int col = 4; col + 4 < g.width; ++col)
        darkest = std::min(darkest, int(uint8_t(pixels[size_t(row * g.width + col)])));
      const bool text = darkest < 200;
      if (text && !in_band) bands.push_back({row, row, 255});
      if (text) {
        bands.back().bottom = row;
        bands.back().darkest = std::min(bands.back().darkest, darkest);
      }
      in_band = text;
    }
    return bands;
  }

  void click_restart() {
    std::string menu;
    auto bands = open_menu(menu);
    ASSERT_EQ(bands.size(), 5u);
    click_menu(menu, bands[3]);
  }

  std::string shell_log() {
    std::ifstream in(dir_.path() / "shell.log");
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }

  void click_menu(const std::string& menu, const Band& band) {
    const int y = (band.top + band.bottom) / 2;
    x({"xdotool", "mousemove", "--window", menu, std::to_string(geometry(menu).width / 2),
       std::to_string(y), "click", "1"});
  }

  bool iconified(const std::string& window) {
    return x({"xprop", "-id", window, "WM_STATE"}).find("Iconic") != std::string::npos;
  }
  bool viewable(const std::string& window) {
    return x({"xwininfo", "-id", window}).find("IsViewable") != std::string::npos;
  }

  test_support::TempDir dir_;
  std::unique_ptr<VirtualDisplay> display_;
  std::string marker_;
  std::unique_ptr<ChildProcess> shell_;
  // The shell the questions are about: the first one, or the restarted one.
  pid_t shell_pid_ = -1;
  pid_t restarted_ = -1;
  std::string panel_;
  std::string main_;
};

TEST_F(TrayE2E, RightClickOpensFiveItemsWithRestartAndUpdateGreyedAndInert) {
  // A single left click opens nothing.
  click_icon("1");
  std::this_thread::sleep_for(700ms);
  EXPECT_FALSE(menu_window());

  std::string menu;
  auto bands = open_menu(menu);
  ASSERT_EQ(bands.size(), 5u) << "menu text bands";
  for (size_t i = 0; i < bands.size(); ++i) {
    SCOPED_TRACE(i);
    if (i == 2)
      EXPECT_GT(bands[i].darkest, 100) << "Restart & Update should be greyed";
    else
      EXPECT_LT(bands[i].darkest, 100) << "item should be enabled";
  }
  click_menu(menu, bands[2]);
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(shell_->running()) << "the shell ended";
  EXPECT_FALSE(process_with_argument(marker_, shell_pid_));

  // "Quit" ends the process with 0, and the icon leaves the tray.
  x({"xdotool", "key", "Escape"});
  bands = open_menu(menu);
  ASSERT_EQ(bands.size(), 5u);
  click_menu(menu, bands[4]);
  EXPECT_EQ(shell_->wait_for_exit(test_support::kEventuallyTimeout), std::optional<int>(0));
  EXPECT_TRUE(eventually([&] {
    const auto children = display_->run({"xwininfo", "-children", "-id", panel_});
    return children && children->find("velmorika") == std::string::npos;
  }));
}

TEST_F(TrayE2E, DoubleClickRestoresAMinimisedWindow) {
  const auto main = main_;
  x({"xdotool", "windowminimize", main});
  ASSERT_TRUE(eventually([&] { return iconified(main); }));
  click_icon("1");
  std::this_thread::sleep_for(800ms);
  EXPECT_TRUE(iconified(main)) << "a single click restored the window";
  click_icon("1", 2);
  EXPECT_TRUE(eventually([&] { return !iconified(main) && viewable(main); }));
}

TEST_F(TrayE2E, OpenRestoresAMinimisedWindow) {
  const auto main = main_;
  x({"xdotool", "windowminimize", main});
  ASSERT_TRUE(eventually([&] { return iconified(main); }));
  std::string menu;
  auto bands = open_menu(menu);
  ASSERT_EQ(bands.size(), 5u);
  click_menu(menu, bands[0]);
  EXPECT_TRUE(eventually([&] { return !iconified(main) && viewable(main); }));
}

TEST_F(TrayE2E, RestartStartsTheSameExecutableWithTheSameArguments) {
  std::string menu;
  auto bands = open_menu(menu);
  ASSERT_EQ(bands.size(), 5u);
  click_menu(menu, bands[3]);
  EXPECT_EQ(shell_->wait_for_exit(test_support::kEventuallyTimeout), std::optional<int>(0));
  const pid_t old = shell_pid_;
  std::optional<pid_t> started;
  ASSERT_TRUE(eventually([&] { return bool(started = process_with_argument(marker_, old)); }));
  restarted_ = *started;
  std::error_code ec;
  EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(restarted_) + "/exe", ec),
            std::filesystem::canonical(test_support::shell_executable()));
  // The new process comes up with its own tray icon.
  shell_pid_ = restarted_;
  EXPECT_TRUE(eventually([&] { return bool(icon_window()); }));
}

// The shell started from its own copy of the executable, which the test
// replaces or removes as an installed update (or a broken one) would.
class TrayRestartE2E : public TrayE2E {
 protected:
  std::filesystem::path executable() override {
    std::filesystem::create_directories(dir_.path() / "bin");
    const auto copy = dir_.path() / "bin" / "velmorika-pos";
    std::filesystem::copy_file(test_support::shell_executable(), copy,
                               std::filesystem::copy_options::overwrite_existing);
    return copy;
  }
  std::filesystem::path installed() { return dir_.path() / "bin" / "velmorika-pos"; }

  // What the process was started as: argv, NUL-separated.
  static std::string cmdline(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
};

TEST_F(TrayRestartE2E, RestartStartsTheReplacedExecutableWithTheSameArguments) {
  const std::string started_as = cmdline(shell_pid_);
  // An update lands as a new file renamed over the old one.
  const auto staged = dir_.path() / "bin" / "velmorika-pos.new";
  std::filesystem::copy_file(test_support::shell_executable(), staged);
  std::filesystem::rename(staged, installed());

  click_restart();
  EXPECT_EQ(shell_->wait_for_exit(test_support::kEventuallyTimeout), std::optional<int>(0))
      << shell_log();
  const pid_t old = shell_pid_;
  std::optional<pid_t> started;
  ASSERT_TRUE(eventually([&] { return bool(started = process_with_argument(marker_, old)); }))
      << shell_log();
  restarted_ = *started;
  std::error_code ec;
  EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(restarted_) + "/exe", ec),
            installed());
  EXPECT_EQ(cmdline(restarted_), started_as);
  shell_pid_ = restarted_;
  EXPECT_TRUE(eventually([&] { return bool(icon_window()); }));
}

TEST_F(TrayRestartE2E, RestartThatCannotStartKeepsTheShellRunning) {
  std::filesystem::remove(installed());

  click_restart();
  ASSERT_TRUE(eventually([&] {
    return shell_log().find("failed to restart: No such file or directory") != std::string::npos;
  })) << shell_log();
  EXPECT_FALSE(shell_->wait_for_exit(1s)) << "the shell ended";
  EXPECT_FALSE(process_with_argument(marker_, shell_pid_));
  // Still the till: its window and its tray icon stay and answer.
  EXPECT_TRUE(main_window());
  EXPECT_TRUE(icon_window());
  std::string menu;
  EXPECT_EQ(open_menu(menu).size(), 5u);
}

// A desktop with a StatusNotifier watcher on the session bus from the start.
class TraySniE2E : public TrayE2E {
 protected:
  void SetUp() override {
    start_shell([&] {
      host_ = std::make_unique<test_support::StatusNotifierHost>(display_->bus_address());
      host_->start_watcher();
    });
    if (HasFatalFailure()) return;
    ASSERT_TRUE(await_main_window());
    ASSERT_TRUE(eventually([&] { return !host_->registrations().empty(); }))
        << "the item did not register";
    item_ = host_->registrations().back();
  }
  void TearDown() override {
    TrayE2E::TearDown();
    host_.reset();
  }

  // The menu entry with this label, once the menu reads back whole.
  int entry(const std::string& label) {
    for (const auto& each : host_->menu(item_))
      if (each.label == label) return each.id;
    ADD_FAILURE() << "no menu entry " << label;
    return -1;
  }

  std::unique_ptr<test_support::StatusNotifierHost> host_;
  test_support::ItemAddress item_;
};

TEST_F(TraySniE2E, TheItemStandsInForTheXEmbedIconAndItsMenuDrivesTheShell) {
  // The item is shown; the XEmbed icon is not in the panel beside it.
  EXPECT_EQ(host_->tooltip_title(item_), "Velmorika POS");
  EXPECT_EQ(host_->menu(item_).size(), 5u);
  EXPECT_FALSE(icon_window());

  // The reference dbusmenu client, which hosts build on, reads the same
  // menu: the five labels in order, only "Restart & Update" disabled.
  const auto dumped = x(
      {"/usr/libexec/dbusmenu-dumper", "--dbus-name=" + item_.bus_name, "--dbus-object=/MenuBar"});
  size_t at = 0;
  for (const char* label :
       {"Open Velmorika POS", "Check for Updates", "Restart & Update", "Restart", "Quit"}) {
    at = dumped.find("'" + std::string(label) + "'", at);
    EXPECT_NE(at, std::string::npos) << label << " in\n" << dumped;
  }
  const auto disabled = dumped.find("\"enabled\": false");
  ASSERT_NE(disabled, std::string::npos) << dumped;
  EXPECT_EQ(disabled, dumped.rfind("\"enabled\": false")) << dumped;
  const auto entry_rest = dumped.substr(disabled, dumped.find('}', disabled) - disabled);
  EXPECT_NE(entry_rest.find("'Restart & Update'"), std::string::npos) << dumped;

  // The host's primary click and "Open Velmorika POS" each bring a
  // minimised window back.
  const auto main = main_;
  x({"xdotool", "windowminimize", main});
  ASSERT_TRUE(eventually([&] { return iconified(main); }));
  EXPECT_TRUE(host_->activate(item_));
  EXPECT_TRUE(eventually([&] { return !iconified(main) && viewable(main); }));
  x({"xdotool", "windowminimize", main});
  ASSERT_TRUE(eventually([&] { return iconified(main); }));
  EXPECT_TRUE(host_->click(item_, entry("Open Velmorika POS")));
  EXPECT_TRUE(eventually([&] { return !iconified(main) && viewable(main); }));

  // "Quit" ends the process with 0 and the item leaves the bus.
  host_->click(item_, entry("Quit"));
  EXPECT_EQ(shell_->wait_for_exit(test_support::kEventuallyTimeout), std::optional<int>(0));
  EXPECT_TRUE(eventually([&] { return !host_->item_on_bus(item_); }));
}

TEST_F(TrayE2E, TheIconMovesBetweenTheXEmbedTrayAndAWatcherAsTheWatcherComesAndGoes) {
  test_support::StatusNotifierHost host(display_->bus_address());
  host.start_watcher();
  ASSERT_TRUE(eventually([&] { return host.registrations().size() == 1; }));
  EXPECT_TRUE(eventually([&] { return !icon_window(); })) << "the XEmbed icon stayed";

  host.stop_watcher();
  EXPECT_TRUE(eventually([&] { return bool(icon_window()); })) << "the XEmbed icon did not return";

  host.start_watcher();
  ASSERT_TRUE(eventually([&] { return host.registrations().size() == 2; }));
  EXPECT_TRUE(eventually([&] { return !icon_window(); }));
  EXPECT_EQ(host.menu(host.registrations().back()).size(), 5u);
}

}  // namespace
