// The real shell under Xvfb whose main web process is killed: the POS page
// comes back and answers page calls; a page that keeps losing its process
// is not reloaded without end.
#include <gtest/gtest.h>
#include <signal.h>

#include "tests/support/driven_shell.h"
#include "tests/support/web_processes.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test_support::DrivenShell;

class WebProcessRecovery : public testing::Test {
 protected:
  // A page call from the POS page, answered by the shell.
  bool pos_page_answers(std::chrono::milliseconds timeout = 30s) {
    const json outcome =
        shell_.step("return await __SHELL__.core.invoke('get_runtime_origin');", nullptr, timeout);
    return outcome == json{{"ok", true}, {"value", shell_.pos().origin()}};
  }

  // SIGKILL to every web process of the shell, as a crash or the kernel's
  // out-of-memory killer would end them.
  void kill_web_processes() {
    std::vector<pid_t> found;
    ASSERT_TRUE(shell_.eventually([&] {
      found = test_support::web_processes_of(shell_.shell().pid());
      return !found.empty();
    })) << "no web process";
    for (pid_t pid : found) kill(pid, SIGKILL);
  }

  // As above, then waits for the reloaded POS document to report itself. A
  // step queued before then could be taken by the killed page's last request
  // for one, still on its way to the server, and never run.
  void kill_web_processes_and_wait_for_the_reload() {
    const std::string loaded = "seen:" + shell_.pos().origin();
    const int before = shell_.reports()->count(loaded);
    kill_web_processes();
    ASSERT_TRUE(shell_.reports()->wait_for_count_above(loaded, before, 30s))
        << "the POS page did not load again" << shell_.diagnostics();
  }

  DrivenShell shell_;
};

TEST_F(WebProcessRecovery, AKilledWebProcessBringsThePosPageBack) {
  ASSERT_TRUE(pos_page_answers()) << shell_.diagnostics();
  kill_web_processes_and_wait_for_the_reload();
  EXPECT_TRUE(pos_page_answers()) << shell_.diagnostics();
}

TEST_F(WebProcessRecovery, ThreeReloadsAMinuteThenTheSplashWithATryAgainLink) {
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(pos_page_answers()) << shell_.diagnostics();
    kill_web_processes_and_wait_for_the_reload();
  }
  ASSERT_TRUE(pos_page_answers()) << shell_.diagnostics();
  kill_web_processes();
  ASSERT_TRUE(shell_.eventually([&] {
    return shell_.shell().stderr_text().find("showing the splash page") != std::string::npos;
  })) << shell_.diagnostics();
  EXPECT_FALSE(pos_page_answers(3s)) << "the POS page was loaded a fourth time";
  EXPECT_TRUE(shell_.shell().running());

  // The user asks for the page again: the link is the first thing to focus.
  shell_.x({"xdotool", "windowactivate", "--sync", shell_.window_id()});
  shell_.x({"xdotool", "key", "Tab", "Return"});
  EXPECT_TRUE(pos_page_answers()) << shell_.diagnostics();
}

}  // namespace
