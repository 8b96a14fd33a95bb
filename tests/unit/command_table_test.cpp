// The shell's command table: exact names, argument readers and their texts,
// context before arguments, one reply per call, asynchronous commands.
#include "src/lib/command_table.h"

#include <gtest/gtest.h>

#include <future>

#include "framework/app.h"
#include "framework/ipc/args.h"
#include "src/lib/invoke_handler.h"
#include "tests/support/window_double.h"

namespace {

using Json = nlohmann::ordered_json;
using velmorika::CommandBodies;
using velmorika::Reply;

// find_command returns the position of the name in kCommandNames; matching is exact, with no
// trimming, case folding or prefix match, and plugin-style names are not found.
TEST(CommandTable, FindsExactlyTheTwentyOneNames) {
  for (std::size_t i = 0; i < velmorika::kCommandNames.size(); ++i) {
    auto id = velmorika::find_command(velmorika::kCommandNames[i]);
    ASSERT_TRUE(id) << velmorika::kCommandNames[i];
    EXPECT_EQ(static_cast<std::size_t>(*id), i);
  }
  for (std::string_view other :
       {"minimize_window ", "Minimize_window", "MINIMIZE_WINDOW", " minimize_window", "minimize",
        "", "kick_drawe", "plugin:window|minimize"}) {
    EXPECT_FALSE(velmorika::find_command(other)) << other;
  }
  // The view is 19 bytes long and ends in a NUL, so it differs from the name and must not match.
  EXPECT_FALSE(velmorika::find_command(std::string_view("get_runtime_origin\0", 19)));
}

// One reader check: a label, the invoke body and the expected output as rendered by shown().
struct ReaderCase {
  const char* name;
  fw::InvokeBody body;
  std::string expected;  // the value as JSON text, or the error text
};

fw::InvokeBody json_body(const char* text) { return Json::parse(text); }
// A payload of raw bytes rather than JSON, used to check the readers' bytes-payload message.
fw::InvokeBody bytes_body() { return std::vector<std::uint8_t>{1, 2}; }

// Renders a reader result as one string: the error text on failure, "absent" for an empty
// optional, otherwise the value as JSON text, so a double prints as "3.0".
template <class T>
std::string shown(const fw::Result<T>& r) {
  if (!r) return r.error();
  if constexpr (std::is_same_v<T, std::optional<std::string>> ||
                std::is_same_v<T, std::optional<double>>) {
    return *r ? Json(**r).dump() : "absent";
  } else {
    return Json(*r).dump();
  }
}

// Prefix carried by every reader error, naming key "k" and command "c" in backquotes.
const std::string kFrame = "invalid args `k` for command `c`: ";

// A body that is not an object reports the key as missing rather than a type error, while an
// explicit null is a type error, not a missing key.
TEST(ArgumentReaders, RequiredText) {
  const ReaderCase cases[] = {
      {"string", json_body(R"({"k":"x"})"), "\"x\""},
      {"empty string", json_body(R"({"k":""})"), "\"\""},
      {"absent", json_body(R"({"K":"x"})"), kFrame + "command c missing required key k"},
      {"not an object", json_body(R"([1])"), kFrame + "command c missing required key k"},
      {"null", json_body(R"({"k":null})"), kFrame + "invalid type: null, expected a string"},
      {"number", json_body(R"({"k":5})"), kFrame + "invalid type: integer `5`, expected a string"},
      {"bytes", bytes_body(),
       kFrame + "command c expected a value for key k but the IPC call used a bytes payload"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shown(fw::read_required_text(c.body, "c", "k")), c.expected) << c.name;
}

// For optional readers a null counts as absent, a different key such as "k_" counts as absent, and
// text keeps its spaces; an integer is read as a double, so 3 shows as "3.0".
TEST(ArgumentReaders, OptionalTextAndNumber) {
  const ReaderCase text_cases[] = {
      {"string", json_body(R"({"k":" a "})"), "\" a \""},
      {"absent", json_body(R"({})"), "absent"},
      {"null", json_body(R"({"k":null})"), "absent"},
      {"number", json_body(R"({"k":1})"), kFrame + "invalid type: integer `1`, expected a string"},
      {"bytes", bytes_body(),
       kFrame + "command c expected a value for key k but the IPC call used a bytes payload"},
  };
  for (const auto& c : text_cases)
    EXPECT_EQ(shown(fw::read_optional_text(c.body, "c", "k")), c.expected) << c.name;
  const ReaderCase number_cases[] = {
      {"integer", json_body(R"({"k":3})"), "3.0"},
      {"fraction", json_body(R"({"k":2.5})"), "2.5"},
      {"absent", json_body(R"({"k_":1})"), "absent"},
      {"null", json_body(R"({"k":null})"), "absent"},
      {"string", json_body(R"({"k":"3"})"), kFrame + "invalid type: string \"3\", expected f64"},
  };
  for (const auto& c : number_cases)
    EXPECT_EQ(shown(fw::read_optional_number(c.body, "c", "k")), c.expected) << c.name;
}

// Only JSON true and false are accepted; 1, null and the string "true" are each type errors.
TEST(ArgumentReaders, RequiredBool) {
  const ReaderCase cases[] = {
      {"true", json_body(R"({"k":true})"), "true"},
      {"false", json_body(R"({"k":false})"), "false"},
      {"absent", json_body(R"({})"), kFrame + "command c missing required key k"},
      {"one", json_body(R"({"k":1})"), kFrame + "invalid type: integer `1`, expected a boolean"},
      {"null", json_body(R"({"k":null})"), kFrame + "invalid type: null, expected a boolean"},
      {"string", json_body(R"({"k":"true"})"),
       kFrame + "invalid type: string \"true\", expected a boolean"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shown(fw::read_required_bool(c.body, "c", "k")), c.expected) << c.name;
}

// Records what each body was called with.
class TableTest : public testing::Test {
 protected:
  // Each body appends a line to log_ instead of acting, so tests can see which bodies ran and with
  // what arguments.
  TableTest() {
    app_ = std::make_shared<fw::App>(fw::Context{}, fw::make_inline_dispatcher());
    window_ = std::make_shared<test_support::WindowDouble>("main");
    bodies_.print_invoice = [this](const fw::AppHandle&, std::string html,
                                   std::optional<std::string> printer, std::optional<double> w,
                                   std::optional<double> h, std::optional<double> m) -> Reply {
      // "-" marks an absent printer or width; height and margin show only as "h" or "m" when
      // given.
      log_.push_back("print_invoice " + html + " " + printer.value_or("-") + " " +
                     (w ? std::to_string(*w) : "-") + " " + (h ? "h" : "-") + (m ? "m" : "-"));
      return Json{{"ok", true}};
    };
    bodies_.minimize_window = [this](fw::Window& w) -> Reply {
      log_.push_back("minimize " + w.label());
      return Json(nullptr);
    };
    bodies_.set_fullscreen_window = [this](fw::Window&, bool on) -> Reply {
      log_.push_back(on ? "fullscreen on" : "fullscreen off");
      return Json(nullptr);
    };
    // Replies through the responder rather than returning; the counter is bumped under the mutex
    // so two calls get different states.
    bodies_.get_update_state = [this](const fw::AppHandle&, const fw::Responder& responder) {
      std::lock_guard lock(mutex_);
      responder.resolve(Json{{"state", ++async_calls_}});
    };
  }

  // Dispatches and returns (handled, replies).
  std::pair<bool, std::vector<fw::Result<Json>>> call(std::string name, fw::InvokeBody body) {
    // Every reply the responder receives is appended here; the shared pointer keeps the vector
    // alive for as long as the responder's copy of it exists.
    auto replies = std::make_shared<std::vector<fw::Result<Json>>>();
    fw::Invoke invoke{std::move(name),
                      std::move(body),
                      window_,
                      "main",
                      "https://pos",
                      fw::Responder([replies](fw::Result<Json> r) { replies->push_back(r); }),
                      app_};
    // False when the name is not a known command.
    bool handled = velmorika::dispatch_command(invoke, bodies_);
    return {handled, *replies};
  }

  fw::AppHandle app_;
  std::shared_ptr<test_support::WindowDouble> window_;
  CommandBodies bodies_;
  std::vector<std::string> log_;
  std::mutex mutex_;
  int async_calls_ = 0;
};

// An unknown name is not handled, gets no reply through the responder and runs no body.
TEST_F(TableTest, UnknownNamesAreLeftUnanswered) {
  for (const char* name : {"minimize_window ", "Minimize_window", "nope"}) {
    auto [handled, replies] = call(name, Json::object());
    EXPECT_FALSE(handled) << name;
    EXPECT_TRUE(replies.empty()) << name;
  }
  EXPECT_TRUE(log_.empty());
}

// Arguments are read in order: the bad printer is reported, the equally bad width is never
// reached, and no body runs.
TEST_F(TableTest, ArgumentsAreReadInOrderAndTheFirstFailureStopsTheCommand) {
  auto [handled, replies] =
      call("print_invoice", Json::parse(R"({"html":"<p>","printer":5,"widthInches":"x"})"));
  ASSERT_TRUE(handled);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].error(),
            "invalid args `printer` for command `print_invoice`: invalid type: integer `5`, "
            "expected a string");
  EXPECT_TRUE(log_.empty());

  // With html absent, its missing-key error comes first although printer is valid.
  std::tie(handled, replies) = call("print_invoice", Json::parse(R"({"printer":"P"})"));
  EXPECT_EQ(replies.at(0).error(),
            "invalid args `html` for command `print_invoice`: command print_invoice missing "
            "required key html");

  // Null printer and no width: nothing given; an integer width is a double.
  std::tie(handled, replies) =
      call("print_invoice", Json::parse(R"({"html":"<p>","printer":null,"heightInches":3})"));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_TRUE(replies[0]);
  std::tie(handled, replies) =
      call("print_invoice", Json::parse(R"({"html":"a","widthInches":3,"width_inches":9})"));
  // The first call logs "- - h-" for a null printer, absent width, given height and absent margin;
  // the second reads only "widthInches" as 3, written by to_string as "3.000000", and ignores
  // "width_inches".
  EXPECT_EQ(log_, (std::vector<std::string>{"print_invoice <p> - - h-",
                                            "print_invoice a - 3.000000 --"}));
}

// Both an array and a bytes payload reach the body unread, each giving a null reply.
TEST_F(TableTest, CommandsWithoutArgumentsIgnoreAnyPayload) {
  for (fw::InvokeBody body :
       {fw::InvokeBody(Json::array({1})), fw::InvokeBody(std::vector<std::uint8_t>{9})}) {
    auto [handled, replies] = call("minimize_window", body);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(*replies[0], Json(nullptr));
  }
  EXPECT_EQ(log_.size(), 2u);
}

// The window double reports two webview labels, so the call is refused with this message before
// arguments are read; otherwise the empty body would give a missing-key error.
TEST_F(TableTest, ACallingWindowWithAForeignWebviewIsRefusedBeforeArgumentsAreRead) {
  window_->set_webview_labels({"main", "other"});
  auto [handled, replies] = call("set_fullscreen_window", Json::object());
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].error(), "current webview is not a WebviewWindow");
  std::tie(handled, replies) = call("minimize_window", Json::object());
  EXPECT_EQ(replies.at(0).error(), "current webview is not a WebviewWindow");
  EXPECT_TRUE(log_.empty());
}

TEST_F(TableTest, SetFullscreenArguments) {
  // An empty reason marks the one case that must succeed.
  const std::pair<const char*, std::string> cases[] = {
      {R"({"fullscreen":true})", ""},
      {R"({"fullscreen":1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"fullscreen":null})", "invalid type: null, expected a boolean"},
      {R"({})", "command set_fullscreen_window missing required key fullscreen"},
  };
  for (const auto& [body, reason] : cases) {
    auto [handled, replies] = call("set_fullscreen_window", Json::parse(body));
    ASSERT_EQ(replies.size(), 1u) << body;
    if (reason.empty())
      EXPECT_TRUE(replies[0]) << body;
    else
      EXPECT_EQ(replies[0].error(),
                "invalid args `fullscreen` for command `set_fullscreen_window`: " + reason);
  }
  // Only the first case reaches the body.
  EXPECT_EQ(log_, std::vector<std::string>{"fullscreen on"});
}

// Each promise is fulfilled by its own responder, and distinct state values show that each call
// ran the body separately.
TEST_F(TableTest, AsynchronousCommandsReplyFromTheirOwnTasks) {
  std::promise<fw::Result<Json>> first, second;
  auto send = [&](std::promise<fw::Result<Json>>& p) {
    fw::Invoke invoke{"get_update_state",
                      Json::object(),
                      window_,
                      "main",
                      "",
                      fw::Responder([&p](fw::Result<Json> r) { p.set_value(r); }),
                      app_};
    // The name counts as handled, and the reply comes only through the responder.
    EXPECT_TRUE(velmorika::dispatch_command(invoke, bodies_));
  };
  send(first);
  send(second);
  auto a = first.get_future().get();
  auto b = second.get_future().get();
  ASSERT_TRUE(a && b);
  EXPECT_NE((*a)["state"], (*b)["state"]);
}

// An exception from an asynchronous body becomes an error reply: a std::exception adds its message
// after "failed: ", while any other thrown value gives just "command … failed".
TEST_F(TableTest, AnExceptionEscapingAnAsynchronousCommandIsReplied) {
  bodies_.get_update_state = [](const fw::AppHandle&, const fw::Responder&) {
    throw std::runtime_error("state store gone");
  };
  bodies_.check_for_updates = [](const fw::AppHandle&, const fw::Responder&) { throw 42; };
  const std::pair<const char*, const char*> cases[] = {
      {"get_update_state", "command get_update_state failed: state store gone"},
      {"check_for_updates", "command check_for_updates failed"},
  };
  for (const auto& [name, text] : cases) {
    std::promise<fw::Result<Json>> reply;
    fw::Invoke invoke{name,    Json::object(),
                      window_, "main",
                      "",      fw::Responder([&reply](fw::Result<Json> r) { reply.set_value(r); }),
                      app_};
    ASSERT_TRUE(velmorika::dispatch_command(invoke, bodies_));
    auto future = reply.get_future();
    // The ten-second wait makes a missing reply fail the test instead of hanging it.
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready) << name;
    const auto result = future.get();
    ASSERT_FALSE(result) << name;
    EXPECT_EQ(result.error(), text);
  }
}

}  // namespace
