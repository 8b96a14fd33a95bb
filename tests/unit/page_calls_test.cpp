// The native side of a page call: key check, access check, routing to the
// framework's command sets or the command table, exactly one reply.
#include "framework/ipc/page_calls.h"

#include <gtest/gtest.h>

#include "config/access_policy.h"
#include "framework/acl/builtin_catalogue.h"
#include "framework/ipc/page_scripts.h"
#include "framework/shell/shell_plugin.h"
#include "src/lib/command_table.h"
#include "tests/support/window_double.h"

namespace {

using Json = nlohmann::ordered_json;
constexpr const char* kKey = "0123456789abcdef0123456789abcdef";
// kSplash is the app's own asset page and kPos is a page under the origin that the fixture reports
// as in force. The case tables compare what each of them may call.
constexpr const char* kSplash = "appasset://localhost/index.html";
constexpr const char* kPos = "https://pos.example.com/till";

// Builds an App with the resolved access policy, an inline dispatcher, the shell plugin and a
// WindowDouble labelled "main". Its remote-origin source reads pos_origin_ anew on each call. Its
// invoke handler records every command name it receives and answers only get_runtime_origin.
class PageCallsTest : public testing::Test {
 protected:
  PageCallsTest() {
    fw::Context context;
    // This version string is exactly what plugin:app|version returns in OutcomesByPageAndName.
    context.config.version = "1.1.29";
    context.access = std::make_shared<const fw::ResolvedAccess>(
        velmorika::resolve_access_policy(fw::builtin_catalogue(), velmorika::kCommandNames));
    app_ = std::make_shared<fw::App>(std::move(context), fw::make_inline_dispatcher());
    // The lambda captures this rather than a copy, so a test can change pos_origin_ between calls
    // and the next access check sees the new value.
    app_->manage(fw::RemoteOriginSource{[this] { return pos_origin_; }});
    app_->add_plugin(fw::shell_plugin());
    // Each name is recorded before the name test, so handled_ shows whether a call got past the
    // key and access checks at all. Any name other than get_runtime_origin returns false
    // unanswered here, and in the case table such names end with a "not found" reply.
    app_->set_invoke_handler([this](fw::Invoke& call) {
      handled_.push_back(call.command);
      if (call.command != "get_runtime_origin") return false;
      call.responder.resolve(Json(pos_origin_));
      return true;
    });
    window_ = std::make_shared<test_support::WindowDouble>("main");
    app_->add_window(window_);
  }

  // The replies one call got.
  std::vector<fw::Result<Json>> call(std::string command, std::string url, std::string key = kKey,
                                     Json args = Json::object(),
                                     std::shared_ptr<fw::Window> window = nullptr) {
    // Collects every reply the responder receives, so a test can assert exactly one reply or none.
    // The expected key passed to dispatch is always kKey, so the key parameter is only the key the
    // page claims to have.
    std::vector<fw::Result<Json>> replies;
    // The trailing nullopt marks the message as readable.
    // AnUnreadableKeyedCallIsAnsweredAfterTheAccessCheck fills this slot with a reason instead.
    fw::PageMessage message{std::move(key), std::move(command), std::move(args), std::move(url),
                            std::nullopt};
    // Falls back to the fixture's main window when none is given. The label string stays "main"
    // either way, so in AnotherWindowIsRefusedFrameworkCommands the refusal comes from the window
    // object passed, not from this string.
    fw::dispatch_page_call(app_, window ? window : window_, "main", std::move(message),
                           fw::Responder([&](fw::Result<Json> r) { replies.push_back(r); }), kKey);
    return replies;
  }

  // Both access checks and the get_runtime_origin reply use this value. kPos lies under it, so
  // calls from kPos count as coming from the POS page until a test changes it.
  std::string pos_origin_ = "https://pos.example.com";
  fw::AppHandle app_;
  std::shared_ptr<test_support::WindowDouble> window_;
  std::vector<std::string> handled_;
};

// Three wrong keys are tried: an empty one, one differing only in its last character, and one that
// is too short. For each, neither an app command nor a plugin command gets a reply, the handler
// never runs and the window receives no request.
TEST_F(PageCallsTest, ACallWithoutTheKeyGetsNoReplyAndRunsNothing) {
  for (std::string key : {"", "0123456789abcdef0123456789abcdee", "0123"}) {
    EXPECT_TRUE(call("get_runtime_origin", kPos, key).empty()) << key;
    EXPECT_TRUE(call("plugin:window|minimize", kPos, key).empty()) << key;
  }
  EXPECT_TRUE(handled_.empty());
  EXPECT_TRUE(window_->requests.empty());
}

// Each case is one call from one page. A value reply is written as "=" plus its compact dump, so
// values and error texts compare as plain strings. An unknown name is "not found" from the splash
// but "not allowed" from the POS page, so remote pages are checked before lookup. Plugin names are
// case sensitive. set_title and shell execute are refused from every page listed, and a localhost
// page on another port may still query is_maximized.
TEST_F(PageCallsTest, OutcomesByPageAndName) {
  struct Case {
    const char* command;
    const char* url;
    std::string expected;  // "=<json>" for a value, else the error text
  };
  const Case cases[] = {
      {"get_runtime_origin", kPos, "=\"https://pos.example.com\""},
      {"get_runtime_origin", kSplash, "=\"https://pos.example.com\""},
      {"get_runtime_origin", "https://evil.example.com/",
       "Command get_runtime_origin not allowed by ACL"},
      {"no_such_command", kSplash, "Command no_such_command not found"},
      {"no_such_command", kPos, "Command no_such_command not allowed by ACL"},
      {"Plugin:window|minimize", kSplash, "Command Plugin:window|minimize not found"},
      {"Plugin:window|minimize", kPos, "Command Plugin:window|minimize not allowed by ACL"},
      {"plugin:window|set_title", kSplash, "Command plugin:window|set_title not allowed by ACL"},
      {"plugin:window|set_title", kPos, "Command plugin:window|set_title not allowed by ACL"},
      {"plugin:window|set_title", "http://localhost:9/",
       "Command plugin:window|set_title not allowed by ACL"},
      {"plugin:shell|execute", kSplash, "Command plugin:shell|execute not allowed by ACL"},
      {"plugin:app|version", kPos, "=\"1.1.29\""},
      {"plugin:window|is_maximized", "http://localhost:1234/x", "=false"},
      {"plugin:window|unminimize", kPos, "Command plugin:window|unminimize not allowed by ACL"},
      // Granted but not built here: answered, never left hanging.
      {"plugin:menu|new", kPos, "Command plugin:menu|new not found"},
      {"plugin:notification|notify", kPos, "Command plugin:notification|notify not found"},
  };
  for (const auto& c : cases) {
    auto replies = call(c.command, c.url);
    // Exactly one reply per call, even for commands that are granted but not provided by any
    // plugin here.
    ASSERT_EQ(replies.size(), 1u) << c.command << " from " << c.url;
    // The Result converts to true for a value, choosing between the dumped JSON and the error
    // text.
    const std::string got = replies[0] ? "=" + replies[0]->dump() : replies[0].error();
    EXPECT_EQ(got, c.expected) << c.command << " from " << c.url;
  }
}

// The key matches but the message carries an unreadable reason. A page outside the allowed set
// gets the ACL refusal instead of the reason, while the POS page gets the reason back even when
// the name is empty. No case reaches the invoke handler.
TEST_F(PageCallsTest, AnUnreadableKeyedCallIsAnsweredAfterTheAccessCheck) {
  auto send = [&](std::string command, std::string url) {
    std::vector<fw::Result<Json>> replies;
    fw::PageMessage message{kKey, std::move(command), Json::object(), std::move(url),
                            "invalid page call: why"};
    fw::dispatch_page_call(app_, window_, "main", std::move(message),
                           fw::Responder([&](fw::Result<Json> r) { replies.push_back(r); }), kKey);
    return replies;
  };
  EXPECT_EQ(send("get_runtime_origin", kPos).at(0).error(), "invalid page call: why");
  EXPECT_EQ(send("", kPos).at(0).error(), "invalid page call: why");
  EXPECT_EQ(send("get_runtime_origin", "https://evil.example.com/").at(0).error(),
            "Command get_runtime_origin not allowed by ACL");
  EXPECT_TRUE(handled_.empty());
}

// Moving pos_origin_ from one loopback port to another flips which page may call, with no
// re-registration. This shows the source is consulted on every access check.
TEST_F(PageCallsTest, TheOriginInForceIsReadAtEveryCall) {
  pos_origin_ = "http://127.0.0.1:4000";
  EXPECT_TRUE(call("get_runtime_origin", "http://127.0.0.1:4000/")[0]);
  EXPECT_FALSE(call("get_runtime_origin", "http://127.0.0.1:4001/")[0]);
  pos_origin_ = "http://127.0.0.1:4001";
  EXPECT_FALSE(call("get_runtime_origin", "http://127.0.0.1:4000/")[0]);
  EXPECT_TRUE(call("get_runtime_origin", "http://127.0.0.1:4001/")[0]);
}

// The print-1 window is never added to the app. From it, both a plugin window command and the
// app's own command are refused, even with a POS page URL and the right key.
TEST_F(PageCallsTest, AnotherWindowIsRefusedFrameworkCommands) {
  auto print_view = std::make_shared<test_support::WindowDouble>("print-1");
  auto replies = call("plugin:window|minimize", kPos, kKey, Json::object(), print_view);
  EXPECT_EQ(replies.at(0).error(), "Command plugin:window|minimize not allowed by ACL");
  replies = call("get_runtime_origin", kPos, kKey, Json::object(), print_view);
  EXPECT_EQ(replies.at(0).error(), "Command get_runtime_origin not allowed by ACL");
}

// Without a label, minimize acts on the calling window and resolves to null. A label picks another
// registered window instead. Two toggle_maximize calls on a fresh window give maximize and then
// unmaximize, so the toggle follows the window's current state. An unknown label gets "window not
// found", and a missing required argument names both the key and the command.
TEST_F(PageCallsTest, WindowCommandsActOnTheLabelledOrTheCallingWindow) {
  auto other = std::make_shared<test_support::WindowDouble>("other");
  app_->add_window(other);
  EXPECT_EQ(*call("plugin:window|minimize", kPos).at(0), Json(nullptr));
  EXPECT_EQ(window_->requests, std::vector<std::string>{"minimize"});
  call("plugin:window|toggle_maximize", kPos, kKey, Json{{"label", "other"}});
  call("plugin:window|toggle_maximize", kPos, kKey, Json{{"label", "other"}});
  EXPECT_EQ(other->requests, (std::vector<std::string>{"maximize", "unmaximize"}));
  call("plugin:window|set_fullscreen", kPos, kKey, Json{{"label", "main"}, {"fullscreen", true}});
  EXPECT_EQ(window_->requests.back(), "set_fullscreen(true)");
  EXPECT_EQ(call("plugin:window|close", kPos, kKey, Json{{"label", "gone"}}).at(0).error(),
            "window not found");
  EXPECT_EQ(call("plugin:window|set_fullscreen", kPos, kKey, Json{{"label", "main"}}).at(0).error(),
            "invalid args `fullscreen` for command `plugin:window|set_fullscreen`: command "
            "plugin:window|set_fullscreen missing required key fullscreen");
}

// Message text with a placeholder URL line "u" and a JSON object whose first member is the correct
// key. rest supplies the remaining members and the closing brace.
std::string keyed(const std::string& rest) {
  return std::string("u\n{\"key\":\"") + kKey + "\"" + rest;
}

// A JSON array nested depth levels deep; for example, nested(2) gives "[[]]".
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The text is the relay's URL line, a newline, then one JSON object. An args member becomes a JSON
// body, and a Base64 bytes member becomes raw bytes, here "AQID" to 1, 2, 3.
TEST(PageMessages, ParsesArgumentsOrBytes) {
  auto json_call = fw::read_page_message(
      std::string("https://pos.test/a\n{\"key\":\"") + kKey + R"(","cmd":"c","args":{"a":1}})",
      kKey);
  ASSERT_TRUE(json_call);
  EXPECT_EQ(json_call->url, "https://pos.test/a");
  EXPECT_EQ(json_call->command, "c");
  EXPECT_FALSE(json_call->unreadable);
  EXPECT_EQ(std::get<Json>(json_call->body), Json({{"a", 1}}));
  auto bytes_call = fw::read_page_message(keyed(R"(,"cmd":"c","bytes":"AQID"})"), kKey);
  ASSERT_TRUE(bytes_call);
  EXPECT_EQ(std::get<std::vector<std::uint8_t>>(bytes_call->body),
            (std::vector<std::uint8_t>{1, 2, 3}));
  // The URL is the relay's line, never what the page wrote into its JSON.
  auto spoofed = fw::read_page_message(std::string("https://evil.test/\n{\"key\":\"") + kKey +
                                           R"(","cmd":"c","url":"appasset://localhost/"})",
                                       kKey);
  ASSERT_TRUE(spoofed);
  EXPECT_EQ(spoofed->url, "https://evil.test/");
  // Arguments are read whole up to the bound, key and order as sent.
  auto deepest =
      fw::read_page_message(keyed(R"(,"cmd":"c","args":{"z":)" + nested(fw::kMaxArgsDepth - 1) +
                                  R"(,"a":[1,{"b":null}]}})"),
                            kKey);
  // The args object plus nested(kMaxArgsDepth - 1) reaches exactly kMaxArgsDepth levels, the
  // deepest accepted. The parsed body equals a plain parse of the same text.
  ASSERT_TRUE(deepest);
  ASSERT_FALSE(deepest->unreadable) << *deepest->unreadable;
  EXPECT_EQ(std::get<Json>(deepest->body),
            Json::parse(R"({"z":)" + nested(fw::kMaxArgsDepth - 1) + R"(,"a":[1,{"b":null}]})"));
}

// Each text yields no message at all, rather than an unreadable one. The texts cover a missing URL
// line, a body that is not an object, and a key that is missing, non-string or wrong. They also
// cover a syntax error met before the key. In the last case the 100000-deep arguments never cause
// a depth error, since reading stops at the key.
TEST(PageMessages, TextWithoutTheRunsKeyIsNoCall) {
  const std::string cases[] = {
      "",
      "u\n",
      "u\n[]",
      "u\n\"x\"",
      std::string("{\"key\":\"") + kKey + R"(","cmd":"c"})",  // no URL line
      R"(u
{"cmd":"c"})",
      R"(u
{"key":1,"cmd":"c"})",
      R"(u
{"key":"0123456789abcdef0123456789abcdee","cmd":"c"})",
      // Unreadable before the key is reached.
      std::string("u\n{\"cmd\":\"c\",,\"key\":\"") + kKey + "\"}",
      // A wrong key ends the reading, whatever follows.
      std::string("u\n{\"key\":\"nope\",\"cmd\":\"c\",\"args\":") + nested(100000) + "}",
  };
  for (const auto& text : cases)
    EXPECT_FALSE(fw::read_page_message(text, kKey)) << text.substr(0, 80);
}

// Once the key matches, every failure still yields a message, with the command if one was read and
// a reason in unreadable. The depth bound holds whether the excess is slight, 200000 levels deep,
// or 60000 levels placed before the key. Trailing text and truncation are parse errors. An absent
// or non-string cmd leaves command empty.
TEST(PageMessages, AKeyedMessageThatCannotBeReadSaysWhy) {
  // Reasons are compared as prefixes, so each actual reason must begin with these words.
  const std::string too_deep = "invalid page call: arguments nested deeper than 256 levels";
  struct Case {
    std::string text;
    std::string command;
    std::string why;  // a prefix of the reason
  };
  const Case cases[] = {
      {keyed(R"(,"cmd":"c","args":)" + nested(fw::kMaxArgsDepth + 1) + "}"), "c", too_deep},
      {keyed(R"(,"cmd":"c","args":{"a":)" + nested(200000) + "}}"), "c", too_deep},
      // The key may come last; the depth is still bounded.
      {"u\n{\"cmd\":\"c\",\"args\":" + nested(60000) + ",\"key\":\"" + kKey + "\"}", "c", too_deep},
      {keyed(R"(,"cmd":"c","args":{"a":)"), "c", "invalid page call: [json.exception.parse_error"},
      {keyed(R"(,"cmd":"c"} trailing)"), "c", "invalid page call: [json.exception.parse_error"},
      {keyed("}"), "", "invalid page call: no command name"},
      {keyed(R"(,"cmd":5})"), "", "invalid page call: no command name"},
      {keyed(R"(,"cmd":"c","bytes":"!!"})"), "c",
       "invalid page call: the bytes payload is not Base64"},
      {keyed(R"(,"cmd":"c","bytes":7})"), "c",
       "invalid page call: the bytes payload is not Base64"},
  };
  for (const auto& c : cases) {
    auto message = fw::read_page_message(c.text, kKey);
    ASSERT_TRUE(message) << c.text.substr(0, 80);
    EXPECT_EQ(message->command, c.command) << c.text.substr(0, 80);
    ASSERT_TRUE(message->unreadable) << c.text.substr(0, 80);
    EXPECT_TRUE(message->unreadable->starts_with(c.why)) << *message->unreadable;
  }
}

// These cases show several equivalences. Escapes in cmd are decoded and UTF-8 bytes kept. The key
// may be written with an escape and still match. Whitespace and member order do not matter. cmd ""
// is a readable empty name, unlike an absent cmd. A raw tab in a string, an extra brace or an
// unterminated string makes the message unreadable, but it is still a message because the key was
// matched.
TEST(PageMessages, ACallWithoutArgumentsReadsTheSameWhicheverWayItIsWritten) {
  struct Case {
    std::string json;
    std::optional<std::string> command;  // nullopt: unreadable
  };
  const std::string key = std::string("\"") + kKey + "\"";
  const Case cases[] = {
      {"{\"key\":" + key + ",\"cmd\":\"is_maximized_window\"}", "is_maximized_window"},
      {"{\"key\":" + key + ",\"cmd\":\"\"}", ""},
      {"{\"key\":" + key + ",\"cmd\":\"plugin:window|minimize\"}", "plugin:window|minimize"},
      {"{\"key\":" + key + ",\"cmd\":\"a\\u0062 \\\"c\\\"\"}", "ab \"c\""},
      {"{\"key\":" + key + ",\"cmd\":\"caf\xC3\xA9\"}", "caf\xC3\xA9"},
      {"{\"key\":\"\\u0030" + std::string(kKey).substr(1) + "\",\"cmd\":\"c\"}", "c"},
      {"{ \"key\":" + key + ",\"cmd\":\"c\" }", "c"},
      {"{\"cmd\":\"c\",\"key\":" + key + "}", "c"},
      {"{\"key\":" + key + ",\"cmd\":\"c\",\"args\":null}", "c"},
      {"{\"key\":" + key + ",\"cmd\":\"tab\there\"}", std::nullopt},
      {"{\"key\":" + key + ",\"cmd\":\"c\"}}", std::nullopt},
      {"{\"key\":" + key + ",\"cmd\":\"c}", std::nullopt},
  };
  for (const auto& c : cases) {
    auto message = fw::read_page_message("https://pos.test/a\n" + c.json, kKey);
    ASSERT_TRUE(message) << c.json;
    EXPECT_EQ(message->url, "https://pos.test/a") << c.json;
    EXPECT_EQ(message->key, kKey) << c.json;
    if (!c.command) {
      EXPECT_TRUE(message->unreadable) << c.json;
      continue;
    }
    EXPECT_FALSE(message->unreadable) << c.json;
    EXPECT_EQ(message->command, *c.command) << c.json;
    // Only the args:null case contains "null" in its text. It expects a null body, while every
    // case with args absent expects an empty object.
    EXPECT_EQ(std::get<Json>(message->body),
              c.json.find("null") == std::string::npos ? Json::object() : Json(nullptr))
        << c.json;
  }
}

TEST(PageMessages, LoneSurrogatesReadAsTheReplacementCharacter) {
  const std::pair<std::string, std::string> cases[] = {
      {R"("Cake \ud83c")", "Cake \xEF\xBF\xBD"},
      {R"("\udf82 end")", "\xEF\xBF\xBD end"},
      {R"("\uD83C\uDF82 kept")", "\xF0\x9F\x8E\x82 kept"},
      {R"("\ud83c\ud83c\udf82")", "\xEF\xBF\xBD\xF0\x9F\x8E\x82"},
      {R"("\ud83c\u0041")",
       "\xEF\xBF\xBD"
       "A"},
      {R"("\\ud83c is text")", "\\ud83c is text"},
      {R"("end \ud83c")", "end \xEF\xBF\xBD"},
  };
  for (const auto& [sent, read] : cases) {
    auto message =
        fw::read_page_message(keyed(R"(,"cmd":"c","args":{"note":)" + sent + "}}"), kKey);
    ASSERT_TRUE(message && !message->unreadable) << sent;
    EXPECT_EQ(std::get<Json>(message->body)["note"], read) << sent;
  }
}

// Each key is 32 characters long, and two calls give different keys. core_script embeds the key as
// a JSON string, so a quote inside it is escaped rather than ending the string.
TEST(InvokeKey, IsRandomPerRunAndEmbeddedAsAJsonString) {
  const std::string a = fw::make_invoke_key(), b = fw::make_invoke_key();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_NE(a, b);
  EXPECT_NE(fw::core_script("k\"ey").find("var KEY = \"k\\\"ey\";"), std::string::npos);
}

// Only http, https, mailto and tel are accepted, with the scheme's case ignored, and an accepted
// web URL comes back unchanged. file, javascript, smb, a bare path, the app's own asset scheme and
// empty text all give no value.
TEST(ShellOpen, OpensOnlyWebMailAndPhoneAddresses) {
  EXPECT_EQ(fw::openable_url("https://velmorika.com/help").value_or(""),
            "https://velmorika.com/help");
  EXPECT_TRUE(fw::openable_url("mailto:help@velmorika.com"));
  EXPECT_TRUE(fw::openable_url("tel:+3612345678"));
  EXPECT_TRUE(fw::openable_url("HTTP://EXAMPLE.COM"));
  for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "smb://host/share",
                              "/usr/bin/xterm", "appasset://localhost/index.html", ""})
    EXPECT_FALSE(fw::openable_url(refused)) << refused;
}

}  // namespace
