// The start-up trial of the web content sandbox's launcher.
#include <gtest/gtest.h>

#include "framework/gtk/web_sandbox.h"

namespace {

// A start-up trial succeeds only when both programs exist and the sandbox launcher exits
// successfully.
TEST(WebSandboxProbe, ALauncherThatFailsOrIsMissingMeansNoSandbox) {
  struct Case {
    std::string bubblewrap, dbus_proxy;
    fw::Status expected;
  };
  // An empty status is a pass. A launcher that runs but exits with failure gets the namespace
  // text. A path that does not exist is named in the error, whichever of the two programs it is.
  const std::vector<Case> cases = {
      {"/bin/true", "/bin/true", {}},
      {"/bin/false", "/bin/true",
       fw::error("the sandbox launcher cannot create its namespaces here")},
      {"/nonexistent/bwrap", "/bin/true", fw::error("/nonexistent/bwrap is missing")},
      {"/bin/true", "/nonexistent/xdg-dbus-proxy",
       fw::error("/nonexistent/xdg-dbus-proxy is missing")},
  };
  for (const auto& c : cases) {
    fw::WebSandboxProbe probe(c.bubblewrap, c.dbus_proxy);
    EXPECT_EQ(probe.wait(), c.expected) << c.bubblewrap << " " << c.dbus_proxy;
    // A second wait must return the same status as the first.
    EXPECT_EQ(probe.wait(), c.expected) << "asked twice";
  }
}

}  // namespace
