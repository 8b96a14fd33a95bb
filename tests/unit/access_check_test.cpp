// The access check of page calls, judged against the shell's resolved policy.
#include "framework/acl/access_check.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "config/access_policy.h"
#include "framework/acl/builtin_catalogue.h"
#include "framework/acl/resolver.h"
#include "src/lib/command_table.h"

namespace {

// The shell's own command table.
constexpr const auto& kOwnCommands = velmorika::kCommandNames;

// A page from the app's own asset scheme, which the table treats as local content.
constexpr const char* kSplash = "appasset://localhost/index.html";
// The POS origin that the fixture reports by default; pages from it are judged as the remote
// origin in force.
constexpr const char* kPos = "https://pos.velmorika.test";

// Builds a fresh environment on every call from the fixture's fields. A test can therefore change
// access_, custom_schemes_ or pos_origin_ between calls, and the next judgement sees the change.
class AccessCheck : public ::testing::Test {
 protected:
  fw::Result<fw::Admission> judge(std::string_view command, std::string_view page_url,
                                  std::string_view window = "main") {
    // The origin provider counts its calls in origin_reads_ and returns pos_origin_ as it is at
    // that moment, which lets tests observe when and how often the origin is read.
    const fw::AccessEnvironment environment{access_, local_, custom_schemes_, [this] {
                                              ++origin_reads_;
                                              return pos_origin_;
                                            }};
    // The same window label is passed in both label positions of the request, so every test call
    // uses one label for both.
    return fw::check_access({command, window, window, page_url}, environment);
  }

  bool admitted(std::string_view command, std::string_view page_url,
                std::string_view window = "main") {
    const auto result = judge(command, page_url, window);
    // Every refusal must carry the standard not-allowed text for that command; any other error
    // text fails the test here.
    if (!result) {
      EXPECT_EQ(result.error(), fw::not_allowed_message(command));
    }
    // Only the verdict is returned; tests that inspect the matched entries call judge instead.
    return result.has_value();
  }

  // The policy under test, resolved from the built-in catalogue and the shell's command names;
  // DenyEntriesWin replaces it with its own resolution.
  fw::ResolvedAccess access_ =
      velmorika::resolve_access_policy(fw::builtin_catalogue(), kOwnCommands);
  fw::LocalContent local_ = fw::embedded_local_content();
  std::vector<std::string> custom_schemes_;
  std::string pos_origin_ = kPos;
  int origin_reads_ = 0;
};

TEST_F(AccessCheck, RejectionText) {
  EXPECT_EQ(fw::not_allowed_message("plugin:shell|execute"),
            "Command plugin:shell|execute not allowed by ACL");
  // The command name appears verbatim in the rejection, capital letter included.
  const auto result = judge("Plugin:window|close", "https://other.example");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Command Plugin:window|close not allowed by ACL");
}

// The outcome for the shell's pages, command by command.
TEST_F(AccessCheck, OutcomeTable) {
  struct Case {
    const char* page;
    const char* command;
    bool admitted;
  };
  // Each row uses the main window and the default POS origin. From local content, own command
  // names are admitted before any lookup, so an unknown name, or one spelled with a capital P,
  // passes there but is refused from the POS origin.
  const Case cases[] = {
      // Local content: own names at once, framework names through the list.
      {kSplash, "print_invoice", true},
      {kSplash, "plugin:window|minimize", true},
      {kSplash, "plugin:shell|open", true},
      {kSplash, "plugin:updater|check", true},
      {kSplash, "no_such_command", true},      // the dispatcher answers "not found"
      {kSplash, "Plugin:window|close", true},  // capital P: an own name
      {kSplash, "plugin:window|set_title", false},
      {kSplash, "plugin:window|unminimize", false},
      {kSplash, "plugin:shell|execute", false},
      {"appasset://localhost:8080/x", "plugin:app|version", true},
      // The POS origin in force.
      {kPos, "print_invoice", true},
      {kPos, "kick_drawer", true},
      {kPos, "set_runtime_origin", true},
      {"https://pos.velmorika.test/sale?id=3#pay", "plugin:window|minimize", true},
      {kPos, "plugin:window|is_maximized", true},
      {kPos, "plugin:updater|download_and_install", true},
      {kPos, "plugin:shell|open", true},
      {kPos, "plugin:shell|execute", false},
      {kPos, "plugin:window|set_title", false},
      {kPos, "plugin:window|unminimize", false},
      {kPos, "plugin:window|set_focus", false},
      {kPos, "plugin:webview|create_webview_window", false},
      {kPos, "no_such_command", false},  // not allowed, never "not found"
      {kPos, "Plugin:window|close", false},
      {kPos, "minimize_window ", false},
      {"https://pos.velmorika.test:443/", "print_invoice", true},  // default port
      {"https://pos.velmorika.test:8443/", "print_invoice", false},
      {"http://pos.velmorika.test/", "print_invoice", false},
      {"https://sub.pos.velmorika.test/", "print_invoice", false},
      // Another HTTPS host: everything refused, the bridge's fallbacks too.
      {"https://other.example/", "print_invoice", false},
      {"https://other.example/", "minimize_window", false},
      {"https://other.example/", "plugin:window|minimize", false},
      {"https://other.example/", "plugin:window|start_dragging", false},
      // Plain HTTP on localhost, any port, whatever the POS origin.
      {"http://localhost:5173/", "print_invoice", true},
      {"http://localhost/", "plugin:window|close", true},
      {"http://localhost:1/deep/path?x#y", "get_runtime_origin", true},
      {"http://localhost:5173/", "plugin:shell|execute", false},
      {"https://localhost/", "print_invoice", false},
      {"http://127.0.0.1:5173/", "print_invoice", false},
      {"http://[::1]:5173/", "print_invoice", false},
      // Pages that are nothing: no URL at all, an opaque origin, a file.
      {"", "print_invoice", false},
      {"null", "print_invoice", false},
      {"file:///home/pos/index.html", "print_invoice", false},
      {"about:blank", "print_invoice", false},
      {"appasset-evil://localhost/", "print_invoice", false},
  };
  for (const auto& c : cases) {
    // The streamed page and command name identify which row failed.
    EXPECT_EQ(admitted(c.command, c.page), c.admitted) << c.page << " calls " << c.command;
  }
}

TEST_F(AccessCheck, LoopbackPosOriginAdmitsOnlyItsExactOrigin) {
  // With a loopback POS origin, only its exact scheme, host and port match. The localhost pattern
  // still admits any port on localhost because it is a separate context entry.
  pos_origin_ = "http://127.0.0.1:8080";
  EXPECT_TRUE(admitted("print_invoice", "http://127.0.0.1:8080/"));
  EXPECT_FALSE(admitted("print_invoice", "http://127.0.0.1:8081/"));
  EXPECT_FALSE(admitted("print_invoice", kPos));
  EXPECT_TRUE(admitted("print_invoice", "http://localhost:9999/"));  // pattern, not origin

  // Port 443 on an https origin is the default and matches the origin without a port; 8443 does
  // not.
  pos_origin_ = "https://localhost";
  EXPECT_TRUE(admitted("print_invoice", "https://localhost/"));
  EXPECT_TRUE(admitted("print_invoice", "https://localhost:443/"));
  EXPECT_FALSE(admitted("print_invoice", "https://localhost:8443/"));
}

// The origin is read at call time, so a switch takes effect on the next call.
TEST_F(AccessCheck, FollowsTheOriginInForce) {
  EXPECT_TRUE(admitted("print_invoice", kPos));
  // Nothing is cached, so the next call reads the new origin and the old host is refused at once.
  pos_origin_ = "https://new-pos.velmorika.test";
  EXPECT_FALSE(admitted("print_invoice", kPos));
  EXPECT_TRUE(admitted("print_invoice", "https://new-pos.velmorika.test/"));
}

TEST_F(AccessCheck, OtherWindowsAreRefusedExceptOwnCommandsFromLocalContent) {
  struct Case {
    const char* page;
    const char* command;
    bool admitted;
  };
  const Case cases[] = {
      {kPos, "print_invoice", false},
      {kPos, "plugin:window|close", false},
      {"http://localhost:3000/", "print_invoice", false},
      {kSplash, "plugin:window|close", false},
      {kSplash, "print_invoice", true},         // own command from local content, any window
      {"about:blank", "print_invoice", false},  // a hidden print window's document
  };
  // Grants are for the window labelled main only, and labels compare exactly: "Main" and "main2"
  // get the same answers as a print window or an empty label. For these labels only an own command
  // from local content is admitted.
  for (const char* window : {"print-1", "Main", "main2", ""}) {
    for (const auto& c : cases) {
      EXPECT_EQ(admitted(c.command, c.page, window), c.admitted)
          << window << ": " << c.page << " calls " << c.command;
    }
  }
}

TEST_F(AccessCheck, ChannelDataCommandIsAlwaysAdmitted) {
  // The channel fetch command passes for any page and window, empty and opaque URLs included. Its
  // admission lists no matched entries because no grant is consulted.
  for (const char* page : {kSplash, kPos, "https://other.example/", "null", ""}) {
    for (const char* window : {"main", "print-1"}) {
      const auto result = judge(fw::kChannelFetchCommand, page, window);
      ASSERT_TRUE(result) << page;
      EXPECT_TRUE(result->matched.empty());
    }
  }
}

TEST_F(AccessCheck, CustomSchemesAreLocal) {
  // Before the scheme is registered, the page has an unknown scheme and is refused.
  EXPECT_FALSE(admitted("print_invoice", "pos-assets://anything/x"));
  custom_schemes_ = {"pos-assets"};
  // Once the scheme is listed, its pages are treated as local content, with the splash page's
  // outcomes: own commands and listed framework commands pass, set_title does not.
  EXPECT_TRUE(admitted("print_invoice", "pos-assets://anything/x"));
  EXPECT_TRUE(admitted("plugin:window|close", "pos-assets://anything/x"));
  EXPECT_FALSE(admitted("plugin:window|set_title", "pos-assets://anything/x"));
}

TEST_F(AccessCheck, AdmissionCarriesTheMatchedEntries) {
  const auto pos = judge("plugin:updater|check", kPos);
  ASSERT_TRUE(pos);
  ASSERT_EQ(pos->matched.size(), 2u);  // granted twice: the origin entry of each grant
  for (const auto* entry : pos->matched) {
    // Only entries whose context matched the page are reported, so the local and localhost entries
    // of the same grants are left out.
    EXPECT_TRUE(std::holds_alternative<fw::DynamicRemoteOrigin>(entry->context));
  }
  const auto local = judge("plugin:window|close", kSplash);
  ASSERT_TRUE(local);
  ASSERT_EQ(local->matched.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<fw::LocalContext>(local->matched[0]->context));

  const auto own_local = judge("print_invoice", kSplash);
  ASSERT_TRUE(own_local);
  EXPECT_TRUE(own_local->matched.empty());  // admitted before the lookup
}

TEST_F(AccessCheck, OriginIsReadOnlyWhenNeededAndAtMostOnce) {
  // Local pages never need the POS origin, for own and framework commands alike.
  ASSERT_TRUE(judge("print_invoice", kSplash));
  ASSERT_TRUE(judge("plugin:window|close", kSplash));
  EXPECT_EQ(origin_reads_, 0);
  // A foreign host costs exactly one read of the origin, and the refusal that follows takes no
  // second read.
  ASSERT_FALSE(judge("plugin:updater|check", "https://other.example/"));
  EXPECT_EQ(origin_reads_, 1);
}

TEST_F(AccessCheck, DenyEntriesWin) {
  // A second capability for main and local content only, whose single permission denies the close
  // command.
  fw::Capability deny;
  deny.identifier = "deny";
  deny.windows = {"main"};
  deny.contexts = {fw::LocalContext{}};
  deny.permissions = {"core:window:deny-close"};
  const fw::Capability capabilities[] = {velmorika::main_capability(kOwnCommands), deny};
  // Resolves the shell's main capability together with the deny; value() relies on this
  // combination resolving without error.
  access_ = fw::resolve_capabilities(fw::builtin_catalogue(), capabilities).value();
  // An allow entry and the deny entry both match local content here, and the deny decides.
  EXPECT_FALSE(admitted("plugin:window|close", kSplash));
  EXPECT_TRUE(admitted("plugin:window|close", kPos));  // the deny is for local pages only
}

TEST_F(AccessCheck, WithoutOriginProviderThePosOriginMatchesNothing) {
  // An empty provider leaves the environment without a POS origin, so only fixed patterns such as
  // the localhost one can still admit.
  const fw::AccessEnvironment environment{access_, local_, custom_schemes_, {}};
  EXPECT_FALSE(fw::check_access({"print_invoice", "main", "main", kPos}, environment));
  EXPECT_TRUE(
      fw::check_access({"print_invoice", "main", "main", "http://localhost:1/"}, environment));
}

}  // namespace
