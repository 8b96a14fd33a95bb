// The web content of the real shell under Xvfb runs in WebKit's sandbox; on
// a machine that cannot create the sandbox's namespaces the shell says so
// and serves the POS page without it.
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/driven_shell.h"
#include "tests/support/web_processes.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test_support::DrivenShell;
using test_support::namespace_of;

bool pos_page_answers(DrivenShell& shell) {
  const json outcome = shell.step("return await __SHELL__.core.invoke('get_runtime_origin');");
  return outcome == json{{"ok", true}, {"value", shell.pos().origin()}};
}

std::vector<pid_t> web_processes(DrivenShell& shell) {
  std::vector<pid_t> found;
  shell.eventually([&] {
    found = test_support::web_processes_of(shell.shell().pid());
    return !found.empty();
  });
  return found;
}

TEST(WebSandbox, ThePosPageRunsInItsOwnNamespaces) {
  DrivenShell shell;
  ASSERT_TRUE(pos_page_answers(shell)) << shell.diagnostics();
  EXPECT_EQ(shell.shell().stderr_text().find("sandbox unavailable"), std::string::npos)
      << shell.diagnostics();
  const auto found = web_processes(shell);
  ASSERT_FALSE(found.empty());
  const pid_t self = shell.shell().pid();
  for (pid_t web : found) {
    SCOPED_TRACE(web);
    EXPECT_NE(namespace_of(web, "mnt"), namespace_of(self, "mnt"));
    EXPECT_NE(namespace_of(web, "pid"), namespace_of(self, "pid"));
    EXPECT_NE(namespace_of(web, "net"), namespace_of(self, "net"));
  }
}

TEST(WebSandbox, WithoutNamespacesTheShellSaysSoAndRunsWithoutIt) {
  // A user namespace that may create no further one, with no capabilities
  // left: what a locked-down machine gives an ordinary user.
  const std::vector<std::string> locked_down = {
      "unshare",
      "--user",
      "--map-root-user",
      "sh",
      "-c",
      "echo 0 > /proc/sys/user/max_user_namespaces && exec setpriv --inh-caps=-all "
      "--bounding-set=-all \"$@\"",
      "locked-down"};
  DrivenShell shell({}, locked_down);
  ASSERT_TRUE(pos_page_answers(shell)) << shell.diagnostics();
  EXPECT_NE(shell.shell().stderr_text().find(
                "web content sandbox unavailable (the sandbox launcher cannot create its "
                "namespaces here); web pages run without it"),
            std::string::npos)
      << shell.diagnostics();
}

}  // namespace
