#pragma once
// The real shell on a private display whose screen is larger than its
// window, pointed at a fixture server that serves driver.html as the POS
// page: the test queues steps (script bodies) for the page, reads what the
// page was told, and looks at the window with the X tools.
#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/eventually.h"
#include "tests/support/fixture_pos_server.h"
#include "tests/support/shell_process.h"
#include "tests/support/virtual_display.h"

namespace test_support {

class DrivenShell {
 public:
  static constexpr int kScreenWidth = 1600;
  static constexpr int kScreenHeight = 1000;

  // `extra_env` is added to the shell's environment (a private print
  // server, for one); `wrapper` is a command the shell is started through
  // (ShellOptions).
  explicit DrivenShell(Environment extra_env = {}, std::vector<std::string> wrapper = {});

  FixturePosServer& pos() { return *pos_; }
  const std::shared_ptr<ReportBook>& reports() { return reports_; }
  VirtualDisplay& display() { return *display_; }
  ShellProcess& shell() { return *shell_; }
  // Another fixture origin sharing the report book, serving driver.html.
  std::unique_ptr<FixturePosServer> other_origin();

  // Runs the body of an async function in the page served by `server` (the
  // POS server when null) and returns its outcome: {"ok": true, "value"} or
  // {"ok": false, "error"}; null when the page did not answer in time.
  nlohmann::json step(const std::string& body, FixturePosServer* server = nullptr,
                      std::chrono::milliseconds timeout = std::chrono::seconds(30));

  // What the document of `origin` (the POS origin when empty) has been told:
  // {"network": [...], "fullscreen": [...], "nativeFullscreenPushes": n,
  //  "documentF11": n}, once `holds` is true of it (else the last report).
  nlohmann::json seen(const std::function<bool(const nlohmann::json&)>& holds,
                      const std::string& origin = {},
                      std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // The report as it stands.
  nlohmann::json seen_now(const std::string& origin = {});

  // The main window's X id (found once, when the shell has mapped it).
  std::string window_id();
  // Output of an X tool on the display ("" when it failed).
  std::string x(const std::vector<std::string>& argv);
  WindowGeometry geometry();
  // The window's _NET_WM_STATE atoms and ICCCM state, as xprop prints them.
  std::string net_wm_state();
  bool iconic();
  // Polls until `condition` holds (true) or the time is up (false).
  static bool eventually(const std::function<bool()>& condition,
                         std::chrono::milliseconds timeout = kEventuallyTimeout);
  // stderr of the shell, for failure messages.
  std::string diagnostics();

 private:
  std::shared_ptr<ReportBook> reports_;
  std::unique_ptr<FixturePosServer> pos_;
  std::unique_ptr<VirtualDisplay> display_;
  std::unique_ptr<ShellProcess> shell_;
  std::string window_id_;
};

}  // namespace test_support
