// The shell's tray as a StatusNotifierItem on a private session bus, read and
// clicked by a watcher and host of the tests' own. The shell side runs on a
// GLib loop thread of its own, as on the real event loop; the XEmbed fallback
// is a stand-in that records whether it would be shown.
#include <glib.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <future>
#include <thread>

#include "config/app_configuration.h"
#include "config/app_context.h"
#include "framework/tray/desktop_tray_icon.h"
#include "src/commands/updater/download_update.h"
#include "src/commands/updater/update_manager.h"
#include "src/lib/shell_context.h"
#include "src/tray/install_tray.h"
#include "tests/support/eventually.h"
#include "tests/support/minisign_keys.h"
#include "tests/support/notification_server.h"
#include "tests/support/status_notifier_host.h"
#include "tests/support/temp_dir.h"
#include "tests/support/update_server.h"
#include "tests/support/window_double.h"

namespace {

using test_support::eventually;
using test_support::ItemAddress;
using test_support::MenuEntry;
using test_support::StatusNotifierHost;

// The GLib default context run on a thread of its own; the app's dispatcher
// treats that thread as the main thread.
class LoopThread {
 public:
  LoopThread() {
    thread_ = std::thread([this] {
      dispatcher_ = fw::make_glib_dispatcher();
      loop_ = g_main_loop_new(nullptr, FALSE);
      ready_.set_value();
      g_main_loop_run(loop_);
    });
    ready_.get_future().wait();
  }
  ~LoopThread() {
    g_main_loop_quit(loop_);
    thread_.join();
    g_main_loop_unref(loop_);
  }
  const std::shared_ptr<fw::Dispatcher>& dispatcher() const { return dispatcher_; }

 private:
  std::promise<void> ready_;
  std::shared_ptr<fw::Dispatcher> dispatcher_;
  GMainLoop* loop_ = nullptr;
  std::thread thread_;
};

class FallbackDouble : public fw::XEmbedTrayIcon {
 public:
  std::atomic<int> visible{-1};  // -1: never told
  std::atomic<bool> removed{false};
  fw::Status set_menu(fw::Menu) override { return {}; }
  fw::Status set_tooltip(const std::string&) override { return {}; }
  void remove() override { removed = true; }
  void set_visible(bool value) override { visible = value; }
};

// The reply as GVariant text ("" for none), released.
std::string printed(GVariant* reply) {
  if (!reply) return "";
  gchar* text = g_variant_print(reply, FALSE);
  std::string out = text;
  g_free(text);
  g_variant_unref(reply);
  return out;
}

std::vector<MenuEntry> without_ids(std::vector<MenuEntry> entries) {
  for (auto& entry : entries) entry.id = 0;
  return entries;
}

std::vector<MenuEntry> expected_menu(bool update_held) {
  return {{0, "Open Velmorika POS", true},
          {0, "Check for Updates", true},
          {0, "Restart & Update", update_held},
          {0, "Restart", true},
          {0, "Quit", true}};
}

class StatusNotifierTray : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("DBUS_SESSION_BUS_ADDRESS", bus_.address().c_str(), 1);
    loop_ = std::make_unique<LoopThread>();
    host_ = std::make_unique<StatusNotifierHost>(bus_.address());
  }

  void TearDown() override {
    if (app_) app_->run_cleanup();
    app_.reset();
    host_.reset();
    loop_.reset();
  }

  // The shell's context; `adjust` changes it first.
  void install(const std::function<void(fw::Context&)>& adjust = {}) {
    auto context = velmorika::shell_app_context(velmorika::embedded_assets());
    if (adjust) adjust(context);
    app_ = std::make_shared<fw::App>(std::move(context), loop_->dispatcher());
    app_->manage(velmorika::UpdateManager{});
    app_->set_process_exit([this](int code) { exits_.push_back(code); });
    app_->add_window(window_);
    auto fallback = fallback_;
    auto builder = fw::desktop_tray_builder(
        [fallback](fw::App&, fw::TrayIconSettings,
                   bool visible) -> fw::Result<std::shared_ptr<fw::XEmbedTrayIcon>> {
          fallback->visible = visible;
          return fallback;
        });
    ASSERT_TRUE(velmorika::install_tray(app_, builder));
  }

  // The item once the watcher has it.
  ItemAddress registered(size_t count = 1) {
    EXPECT_TRUE(eventually([&] { return host_->registrations().size() >= count; }))
        << "the item did not register";
    auto all = host_->registrations();
    return all.empty() ? ItemAddress{} : all.back();
  }

  // What the loop thread recorded, read on that thread.
  std::vector<std::string> window_requests() {
    return loop_->dispatcher()->run_sync([&] { return window_->requests; });
  }
  std::vector<int> exits() {
    return loop_->dispatcher()->run_sync([&] { return exits_; });
  }

  test_support::PrivateSessionBus bus_;
  std::unique_ptr<LoopThread> loop_;
  std::unique_ptr<StatusNotifierHost> host_;
  std::shared_ptr<FallbackDouble> fallback_ = std::make_shared<FallbackDouble>();
  std::shared_ptr<test_support::WindowDouble> window_ =
      std::make_shared<test_support::WindowDouble>("main");
  std::vector<int> exits_;
  fw::AppHandle app_;
};

TEST_F(StatusNotifierTray, RegistersAndReadsBackAsADesktopShowsIt) {
  host_->start_watcher();
  install();
  const auto item = registered();
  EXPECT_TRUE(item.bus_name.starts_with("org.kde.StatusNotifierItem-")) << item.bus_name;
  EXPECT_EQ(item.path, "/StatusNotifierItem");
  EXPECT_TRUE(eventually([&] { return fallback_->visible == 0; })) << "the XEmbed icon stays";

  EXPECT_EQ(host_->string_property(item, "Id"), std::string(velmorika::app_identifier));
  EXPECT_EQ(host_->string_property(item, "Title"), "Velmorika POS");
  EXPECT_EQ(host_->string_property(item, "Status"), "Active");
  EXPECT_EQ(host_->string_property(item, "Category"), "ApplicationStatus");
  EXPECT_EQ(host_->string_property(item, "Menu"), "/MenuBar");
  EXPECT_EQ(host_->bool_property(item, "ItemIsMenu"), false);
  EXPECT_EQ(host_->tooltip_title(item), "Velmorika POS");

  // The default window icon, pixel for pixel, as ARGB in network order.
  const auto pixmaps = host_->icon_pixmaps(item);
  ASSERT_EQ(pixmaps.size(), 1u);
  EXPECT_EQ(pixmaps[0].width, 32);
  EXPECT_EQ(pixmaps[0].height, 32);
  const auto rgba = velmorika::default_window_icon_rgba();
  ASSERT_EQ(pixmaps[0].argb.size(), rgba.size());
  size_t differing = 0;
  for (size_t at = 0; at < rgba.size(); at += 4) {
    const std::uint8_t argb[4] = {rgba[at + 3], rgba[at], rgba[at + 1], rgba[at + 2]};
    differing += !std::equal(argb, argb + 4, pixmaps[0].argb.begin() + long(at));
  }
  EXPECT_EQ(differing, 0u);
}

TEST_F(StatusNotifierTray, MenuHasTheFiveItemsAndADownloadEnablesRestartAndUpdate) {
  // A newer release on a loopback update server, signed with the key the
  // app is configured with.
  test_support::TempDir keys_dir;
  test_support::MinisignKeys keys(keys_dir.path());
  test_support::UpdateServer server;
  const std::string installer = "#!/bin/sh\nexit 0\n";
  server.offer({"99.0.0", std::nullopt, keys.sign_base64(installer)}, installer);
  host_->start_watcher();
  install([&](fw::Context& context) {
    context.config.plugins["updater"] = {{"endpoints", {server.manifest_url()}},
                                         {"pubkey", keys.public_key_base64()}};
  });
  const auto item = registered();
  const auto before = host_->menu(item);
  EXPECT_EQ(without_ids(before), expected_menu(false));
  EXPECT_EQ(host_->menu_signals("LayoutUpdated"), 0);

  // The page's download command, off the loop thread as the runtime runs it.
  auto downloaded = velmorika::download_update(app_);
  ASSERT_TRUE(downloaded) << downloaded.error();
  const auto after = host_->menu(item);
  EXPECT_EQ(without_ids(after), expected_menu(true));
  EXPECT_TRUE(eventually([&] {
    return host_->menu_signals("LayoutUpdated") == 1 &&
           host_->menu_signals("ItemsPropertiesUpdated") == 1;
  })) << "the host was not told of the new menu";
  // The entries keep their numbers, so a host's open menu stays right.
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].id, before[i].id);
}

TEST_F(StatusNotifierTray, ActivateAndOpenShowTheMainWindowAndQuitEndsWithZero) {
  host_->start_watcher();
  install();
  const auto item = registered();
  const auto menu = host_->menu(item);
  ASSERT_EQ(menu.size(), 5u);
  const std::vector<std::string> steps = {"show", "unminimize", "set_focus"};

  // The secondary click and the wheel do nothing; a disabled entry neither.
  EXPECT_TRUE(host_->secondary_activate(item));
  EXPECT_TRUE(host_->scroll(item));
  EXPECT_TRUE(host_->click(item, menu[2].id));
  EXPECT_TRUE(window_requests().empty());

  EXPECT_TRUE(host_->activate(item));
  EXPECT_EQ(window_requests(), steps);
  EXPECT_TRUE(host_->click(item, menu[0].id));
  EXPECT_EQ(window_requests(), std::vector<std::string>({"show", "unminimize", "set_focus", "show",
                                                         "unminimize", "set_focus"}));
  EXPECT_TRUE(exits().empty());

  host_->click(item, menu[4].id);
  EXPECT_TRUE(eventually([&] { return exits() == std::vector<int>{0}; }));
  // Clean-up took the item off the bus.
  EXPECT_FALSE(host_->item_on_bus(item));
  EXPECT_TRUE(fallback_->removed);
}

TEST_F(StatusNotifierTray, TheXEmbedIconShowsWhileNoWatcherIsOnTheBus) {
  install();
  EXPECT_TRUE(eventually([&] { return fallback_->visible == 1; }));
  EXPECT_TRUE(host_->registrations().empty());

  host_->start_watcher();
  auto item = registered(1);
  EXPECT_TRUE(eventually([&] { return fallback_->visible == 0; }));

  host_->stop_watcher();
  EXPECT_TRUE(eventually([&] { return fallback_->visible == 1; }));

  // A watcher that comes back (a restarted panel) gets the item again.
  host_->start_watcher();
  item = registered(2);
  EXPECT_TRUE(eventually([&] { return fallback_->visible == 0; }));
  EXPECT_EQ(without_ids(host_->menu(item)), expected_menu(false));
}

TEST_F(StatusNotifierTray, AWatcherThatRefusesTheItemLeavesTheXEmbedIconShown) {
  host_->refuse_registrations(true);
  host_->start_watcher();
  install();
  EXPECT_TRUE(eventually([&] { return fallback_->visible == 1; }));
  EXPECT_TRUE(host_->registrations().empty());
}

TEST_F(StatusNotifierTray, WithoutASessionBusTheXEmbedIconShows) {
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velmorika-test-bus", 1);
  install();
  EXPECT_EQ(fallback_->visible, 1);
}

// What hosts send besides the plain read and click, and what a confused or
// hostile caller might send: answered, never acted on wrongly, never fatal.
TEST_F(StatusNotifierTray, MenuCallsWithUnknownEntriesAreRefusedAndGroupsAreServed) {
  host_->start_watcher();
  install();
  const auto item = registered();
  const auto menu = host_->menu(item);
  ASSERT_EQ(menu.size(), 5u);
  const int open = menu[0].id, quit = menu[4].id, unknown = 4242;

  struct Refused {
    const char* method;
    GVariant* params;
  };
  for (auto [method, params] : {
           Refused{"GetLayout", g_variant_new("(ii@as)", unknown, -1, g_variant_new_strv({}, 0))},
           Refused{"GetProperty", g_variant_new("(is)", unknown, "label")},
           Refused{"GetProperty", g_variant_new("(is)", open, "no-such-property")},
           Refused{"Event",
                   g_variant_new("(isvu)", unknown, "clicked", g_variant_new_string(""), 0u)},
       }) {
    SCOPED_TRACE(method);
    std::string error;
    EXPECT_EQ(printed(host_->menu_call(item, method, params, &error)), "");
    EXPECT_NE(error.find("InvalidArgs"), std::string::npos) << error;
  }

  // A label, and the properties of the root and every entry as a group (how
  // the reference client reads the menu).
  EXPECT_EQ(printed(host_->menu_call(item, "GetProperty", g_variant_new("(is)", quit, "label"))),
            "(<'Quit'>,)");
  GVariant* group = host_->menu_call(
      item, "GetGroupProperties",
      g_variant_new("(@ai@as)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0),
                    g_variant_new_strv({}, 0)));
  ASSERT_NE(group, nullptr);
  GVariant* entries = g_variant_get_child_value(group, 0);
  EXPECT_EQ(g_variant_n_children(entries), 6u) << "the root and the five entries";
  g_variant_unref(entries);
  g_variant_unref(group);
  // The root alone, without its entries.
  EXPECT_EQ(printed(host_->menu_call(item, "GetLayout",
                                     g_variant_new("(ii@as)", 0, 0, g_variant_new_strv({}, 0)))),
            "(1, (0, {'children-display': <'submenu'>}, []))");
  EXPECT_EQ(printed(host_->menu_call(item, "AboutToShow", g_variant_new("(i)", 0))), "(false,)");

  // A group of events: the unknown entry is reported, the known one acts,
  // events other than a click (and those the root is told) do nothing.
  GVariantBuilder events;
  g_variant_builder_init(&events, G_VARIANT_TYPE("a(isvu)"));
  g_variant_builder_add(&events, "(isvu)", unknown, "clicked", g_variant_new_string(""), 0u);
  g_variant_builder_add(&events, "(isvu)", quit, "hovered", g_variant_new_string(""), 0u);
  g_variant_builder_add(&events, "(isvu)", 0, "opened", g_variant_new_string(""), 0u);
  g_variant_builder_add(&events, "(isvu)", open, "clicked", g_variant_new_string(""), 0u);
  EXPECT_EQ(printed(host_->menu_call(item, "EventGroup", g_variant_new("(a(isvu))", &events))),
            "([4242],)");
  EXPECT_EQ(window_requests(), std::vector<std::string>({"show", "unminimize", "set_focus"}));
  EXPECT_TRUE(exits().empty());
}

}  // namespace
