/*
 * Builds the harness in a fixed order: the shared report book, the fixture server, the display,
 * and then the shell pointed at the server's origin. Steps are queued on a server, and their
 * results are read from the report book under "step:<id>". Reports of what a page was told sit
 * under "seen:<origin>". Window queries run X tools on the display against a cached window id.
 */
#include "tests/support/driven_shell.h"

namespace test_support {

// The report book is created first because every fixture server writes into it.
DrivenShell::DrivenShell(Environment extra_env, std::vector<std::string> wrapper)
    : reports_(std::make_shared<ReportBook>()) {
  pos_ = std::make_unique<FixturePosServer>(reports_);
  pos_->set_root_page("driver.html");
  display_ = std::make_unique<VirtualDisplay>(
      DisplayOptions{.tray_host = false, .width = kScreenWidth, .height = kScreenHeight});
  shell_ = std::make_unique<ShellProcess>(*display_, ShellOptions{.pos_url = pos_->origin(),
                                                                  .extra_env = std::move(extra_env),
                                                                  .wrapper = std::move(wrapper)});
  // Found while it is mapped: a minimised window is no longer "visible".
  window_id();
}

// It shares reports_, so step and seen read this origin's answers from the same book.
std::unique_ptr<FixturePosServer> DrivenShell::other_origin() {
  auto server = std::make_unique<FixturePosServer>(reports_);
  server->set_root_page("driver.html");
  return server;
}

// The key joins the queued id: id 7 is awaited as "step:7". A time-out yields a null json.
nlohmann::json DrivenShell::step(const std::string& body, FixturePosServer* server,
                                 std::chrono::milliseconds timeout) {
  FixturePosServer& target = server ? *server : *pos_;
  const int id = target.queue_step(body);
  return reports_->wait_for("step:" + std::to_string(id), timeout).value_or(nlohmann::json());
}

nlohmann::json DrivenShell::seen(const std::function<bool(const nlohmann::json&)>& holds,
                                 const std::string& origin, std::chrono::milliseconds timeout) {
  const std::string name = "seen:" + (origin.empty() ? pos_->origin() : origin);
  return reports_->wait_until(name, holds, timeout).value_or(nlohmann::json());
}

nlohmann::json DrivenShell::seen_now(const std::string& origin) {
  return reports_->get("seen:" + (origin.empty() ? pos_->origin() : origin))
      .value_or(nlohmann::json());
}

std::string DrivenShell::x(const std::vector<std::string>& argv) {
  return display_->run(argv).value_or("");
}

// The id is cached once found. Each poll lists the visible windows of the shell's pid and keeps
// the one whose name, with its trailing newline, matches exactly. If the time-out passes first,
// the empty result is returned and the next call searches again.
std::string DrivenShell::window_id() {
  if (!window_id_.empty()) return window_id_;
  eventually([&] {
    for (const auto& id :
         words(x({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(shell_->pid())})))
      if (x({"xdotool", "getwindowname", id}) == "Velmorika POS\n") {
        window_id_ = id;
        return true;
      }
    return false;
  });
  return window_id_;
}

WindowGeometry DrivenShell::geometry() { return display_->window_geometry(window_id()); }

std::string DrivenShell::net_wm_state() {
  return x({"xprop", "-id", window_id(), "_NET_WM_STATE"});
}

// xprop prints the ICCCM state by name, and "Iconic" appears only for a minimised window.
bool DrivenShell::iconic() {
  return x({"xprop", "-id", window_id(), "WM_STATE"}).find("Iconic") != std::string::npos;
}

bool DrivenShell::eventually(const std::function<bool()>& condition,
                             std::chrono::milliseconds timeout) {
  return test_support::eventually(condition, timeout);
}

std::string DrivenShell::diagnostics() { return "shell stderr:\n" + shell_->stderr_text(); }

}  // namespace test_support
