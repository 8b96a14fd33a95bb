// Page calls that a hostile frame or a clumsy page makes, against the real
// shell under Xvfb: messages posted by hand with the run's key (any frame
// can read it off its own core script's call events), nesting far beyond
// any real call, lone UTF-16 surrogates, unreadable JSON and a page that
// patches the built-ins the core script uses. Every keyed call gets exactly
// one reply, and the shell stays up and keeps answering.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/support/cups_daemon.h"
#include "tests/support/driven_shell.h"
#include "tests/support/fake_printer.h"
#include "tests/support/tool_output.h"

namespace {

using nlohmann::json;
using test_support::DrivenShell;

// The {ok, value} shape that a resolved call is compared against.
json resolved(json value) { return json{{"ok", true}, {"value", std::move(value)}}; }
// The {ok:false, error} shape of a refused call, with the shell's error text exactly as given.
json rejected(const std::string& text) { return json{{"ok", false}, {"error", text}}; }

// Prepended to the page's steps: how a page posts a message of its own
// making, and a bound on every wait so that a call left unanswered shows as
// "no reply" instead of a step that never ends.
constexpr const char* kPageTools = R"JS(
  var CALL = '__shell_ipc_call__', REPLY = '__shell_ipc_reply__';
  function soon(ms) { return new Promise(function (r) { setTimeout(function () { r('no reply'); }, ms); }); }
  function answer(promise) { return Promise.race([outcome(promise), soon(10000)]); }
  // The run's key, read off a call of this frame's own core script.
  function runKey() {
    return new Promise(function (resolve) {
      function seen(event) {
        document.removeEventListener(CALL, seen, true);
        var text = String(event.detail);
        resolve(JSON.parse(text.slice(text.indexOf(':') + 1)).key);
      }
      document.addEventListener(CALL, seen, true);
      window.__SHELL__.core.invoke('get_runtime_origin').catch(function () {});
    });
  }
  // Posts `text` as the call with this id and returns the reply that comes back.
  function post(id, text) {
    var heard;
    var replied = new Promise(function (resolve) {
      heard = function (event) {
        var detail = String(event.detail), colon = detail.indexOf(':');
        if (detail.slice(0, colon) === String(id)) resolve(JSON.parse(detail.slice(colon + 1)));
      };
      document.addEventListener(REPLY, heard);
    });
    document.dispatchEvent(new CustomEvent(CALL, { detail: id + ':' + text }));
    return Promise.race([replied, soon(10000)]).then(function (reply) {
      document.removeEventListener(REPLY, heard);
      return reply;
    });
  }
)JS";

// Puts the page tools in front of a step body, so the body can await runKey, post and answer
// directly.
std::string page_step(const std::string& body) { return kPageTools + body; }

// Room for every bounded wait of a step to run out.
constexpr std::chrono::seconds kStepTime{60};

// 200,000 levels of arrays as the arguments of get_runtime_origin, posted
// with the key, then an ordinary call.
constexpr const char* kDeepCall = R"JS(
  var key = await runKey();
  var depth = 200000;
  var text = '{"key":' + JSON.stringify(key) + ',"cmd":"get_runtime_origin","args":{"a":' +
             '['.repeat(depth) + ']'.repeat(depth) + '}}';
  var deep = await post(700001, text);
  var after = await answer(window.__SHELL__.core.invoke('get_runtime_origin'));
  return { deep: deep, after: after };
)JS";

// The same 200,000-level message is posted twice, first from a frame of another origin and then
// from the POS page. Each gets a different refusal, and the shell keeps running after both.
TEST(HostileCalls, DeepNestingFromAForeignFrameAndFromThePosPageIsAnsweredAndTheShellStaysUp) {
  DrivenShell shell;
  auto foreign = shell.other_origin();
  // Adds a frame of the other origin to the POS page and waits for it to load, so that the next
  // step can run inside it.
  const json framed =
      shell.step(page_step("var frame = document.createElement('iframe');"
                           "frame.src = '" +
                           foreign->origin() +
                           "/';"
                           "document.body.appendChild(frame);"
                           "await new Promise(function (r) { frame.onload = r; });"));
  // A step that ended without ok means the frame never loaded, so the steps inside the frame would
  // mean nothing.
  ASSERT_EQ(framed["ok"], true) << framed << shell.diagnostics();

  // The second argument runs the step in the foreign origin's frame instead of the POS document.
  const json from_frame = shell.step(page_step(kDeepCall), foreign.get());
  ASSERT_TRUE(from_frame.contains("value")) << "no answer from the frame; " << shell.diagnostics();
  // The frame is refused by the access check, not by the depth limit: from that origin the command
  // name alone is enough to reject the call.
  EXPECT_EQ(from_frame["value"]["deep"], rejected("Command get_runtime_origin not allowed by ACL"))
      << from_frame << shell.diagnostics();
  // The process is checked between the two posts, so a crash is tied to the post that caused it.
  ASSERT_TRUE(shell.shell().running()) << shell.diagnostics();

  const json from_pos = shell.step(page_step(kDeepCall));
  ASSERT_TRUE(from_pos.contains("value")) << "no answer from the page; " << shell.diagnostics();
  // The POS page passes the access check, so its message reaches the argument reader, which stops
  // at 256 levels, far short of the 200,000 sent.
  EXPECT_EQ(from_pos["value"]["deep"],
            rejected("invalid page call: arguments nested deeper than 256 levels"))
      << from_pos << shell.diagnostics();
  // An ordinary call after the deep one still resolves with the POS origin, so the refusal left
  // the call path working.
  EXPECT_EQ(from_pos["value"]["after"], resolved(shell.pos().origin())) << from_pos;
  EXPECT_TRUE(shell.shell().running()) << shell.diagnostics();
}

// The shell prints through a private print server to a fake printer.
class EveryKeyedCall : public testing::Test {
 protected:
  // One print server serves the whole suite, and it is started before any test constructs its
  // shell.
  static void SetUpTestSuite() {
    cups_ = new test_support::CupsDaemon();
    cups_->use_in_this_process();  // the shell inherits the print server
  }
  // Runs after the last test, when no shell of the suite is left to use the print server.
  static void TearDownTestSuite() {
    delete cups_;
    cups_ = nullptr;
  }

  DrivenShell& shell() { return shell_; }

  // The text of the next document that reaches the printer.
  std::string printed_text() {
    // Waits for one document. An empty result becomes a marker text, so the comparison fails with
    // a readable value.
    auto docs = printer_.wait_for_documents(1);
    if (docs.empty()) return "<nothing printed>";
    // Writes the first document to a .pdf file in the print server's folder and reads its text
    // with pdftotext.
    const auto pdf = cups_->folder() / "lone-surrogate.pdf";
    std::ofstream(pdf, std::ios::binary) << docs[0];
    return test_support::tool_output("pdftotext '" + pdf.string() + "' -");
  }

  // Shared by all tests of the suite; it is set before any fixture is constructed, so the member
  // initialisers below can use it.
  static inline test_support::CupsDaemon* cups_ = nullptr;
  test_support::FakePrinter printer_;
  // Members are initialised in declaration order: the printer exists first, then this comma
  // expression adds the "Labels" queue for it, then the shell starts with that queue already in
  // place.
  bool queued_ = (cups_->add_queue("Labels", printer_.device_uri()), true);
  DrivenShell shell_;
};

// Lone UTF-16 halves written as escapes in the page's strings. The page sends a high half alone, a
// low half before a valid pair, and a high half inside HTML that is actually printed.
TEST_F(EveryKeyedCall, LoneSurrogatesReadAsReplacementCharacters) {
  // A product name cut inside an emoji: the page writes the half as "\ud83c".
  const json calls = shell().step(page_step(R"JS(
    var invoke = window.__SHELL__.core.invoke;
    return {
      origin: await answer(invoke('get_runtime_origin', { note: 'Cake \ud83c' })),
      low: await answer(invoke('get_runtime_origin', { note: '\udf82 and \ud83c\udf82' })),
      label: await answer(invoke('print_label', {
        html: '<meta charset="utf-8"><p style="font-size:8pt">Cake \ud83c end</p>',
        printer: 'Labels' }))
    };
  )JS"),
                                  nullptr, kStepTime);
  ASSERT_TRUE(calls.contains("value")) << calls << shell().diagnostics();
  // A lone high half in an argument does not turn the call into a refusal.
  EXPECT_EQ(calls["value"]["origin"], resolved(shell().pos().origin())) << calls;
  // A lone low half followed by a correct pair is accepted just the same.
  EXPECT_EQ(calls["value"]["low"], resolved(shell().pos().origin())) << calls;
  // The label call resolves with the print reply object: printer "Labels" and a null error.
  EXPECT_EQ(calls["value"]["label"],
            resolved(json::parse(R"({"ok":true,"printer":"Labels","error":null})")))
      << calls << shell().diagnostics();
  const std::string printed = printed_text();
  // EF BF BD is the UTF-8 form of U+FFFD, so the half between "Cake " and " end" became exactly
  // one replacement character on paper.
  EXPECT_NE(printed.find("Cake \xEF\xBF\xBD end"), std::string::npos) << printed;
}

// Messages that carry the run's key but cannot be read as a call. Each must be answered with an
// error, while a message without the key gets nothing back.
TEST_F(EveryKeyedCall, AnUnreadableMessageWithTheKeyIsAnsweredWithAnError) {
  const json replies = shell().step(page_step(R"JS(
    var key = JSON.stringify(await runKey());
    return {
      cut: await post(700101, '{"key":' + key + ',"cmd":"get_runtime_origin","args":{"a":'),
      noCommand: await post(700102, '{"key":' + key + '}'),
      badBytes: await post(700103, '{"key":' + key + ',"cmd":"set_runtime_origin","bytes":"!!"}'),
      withoutKey: await post(700104, '{"cmd":"get_runtime_origin","args":{"a":'),
      // A lone surrogate as such, not written as an escape: the engine's
      // conversion of the message to UTF-8 cuts the text there.
      rawHalf: await post(700105, '{"key":' + key + ',"cmd":"get_runtime_origin","args":{"a":"\ud83c"}}')
    };
  )JS"),
                                    nullptr, kStepTime);
  ASSERT_TRUE(replies.contains("value")) << replies << shell().diagnostics();
  const json& value = replies["value"];
  // Only the prefix is pinned here; the rest of the parser's message is left free.
  ASSERT_TRUE(value["cut"].is_object()) << replies;
  EXPECT_EQ(value["cut"]["ok"], false);
  EXPECT_TRUE(value["cut"]["error"].get<std::string>().starts_with("invalid page call: "))
      << value["cut"];
  // The key alone, with no "cmd" member, is refused by name.
  EXPECT_EQ(value["noCommand"], rejected("invalid page call: no command name"));
  // "!!" cannot be Base64, so the bytes payload is refused before any command runs.
  EXPECT_EQ(value["badBytes"], rejected("invalid page call: the bytes payload is not Base64"));
  // Without the key it is no call of this run: nothing comes back.
  EXPECT_EQ(value["withoutKey"], "no reply");
  // The message does not fail to arrive: it reaches the shell, but as something that does not read
  // as a call.
  ASSERT_TRUE(value["rawHalf"].is_object()) << replies;
  EXPECT_EQ(value["rawHalf"]["ok"], false);
  EXPECT_TRUE(value["rawHalf"]["error"].get<std::string>().starts_with("invalid page call: "));
  // After five unreadable messages, the process is still up.
  EXPECT_TRUE(shell().shell().running()) << shell().diagnostics();
}

// The page replaces Map, JSON, String, Function, Uint8Array and CustomEvent members, and puts them
// back only after the two replies are in. The calls are made entirely under the patches.
TEST_F(EveryKeyedCall, APageThatPatchesBuiltInsAfterStartStillGetsReplies) {
  const json calls = shell().step(page_step(R"JS(
    var saved = {
      get: Map.prototype.get, set: Map.prototype.set, del: Map.prototype['delete'],
      parse: JSON.parse, stringify: JSON.stringify, call: Function.prototype.call,
      apply: Function.prototype.apply, bind: Function.prototype.bind,
      slice: String.prototype.slice, indexOf: String.prototype.indexOf,
      detail: Object.getOwnPropertyDescriptor(CustomEvent.prototype, 'detail'),
      subarray: Uint8Array.prototype.subarray
    };
    // What a careless library might leave behind.
    Map.prototype.get = function () { return undefined; };
    Map.prototype.set = function () { return this; };
    Map.prototype['delete'] = function () { return false; };
    JSON.parse = function () { throw new Error('patched'); };
    JSON.stringify = function () { return '"patched"'; };
    String.prototype.slice = function () { return ''; };
    String.prototype.indexOf = function () { return -1; };
    Uint8Array.prototype.subarray = function () { return new Uint8Array(0); };
    Object.defineProperty(CustomEvent.prototype, 'detail', { get: function () { return 'x'; }, configurable: true });
    Function.prototype.apply = function () { throw new Error('patched'); };
    Function.prototype.bind = function () { throw new Error('patched'); };
    Function.prototype.call = function () { throw new Error('patched'); };
    var invoke = window.__SHELL__.core.invoke, calls = {};
    var pending = [invoke('get_runtime_origin'),
                   invoke('set_runtime_origin', new Uint8Array([1, 2, 3]))];
    var results = await Promise.race([Promise.all(pending.map(outcome)), soon(10000)]);
    Function.prototype.call = saved.call;
    Function.prototype.apply = saved.apply;
    Function.prototype.bind = saved.bind;
    Map.prototype.get = saved.get; Map.prototype.set = saved.set; Map.prototype['delete'] = saved.del;
    JSON.parse = saved.parse; JSON.stringify = saved.stringify;
    String.prototype.slice = saved.slice; String.prototype.indexOf = saved.indexOf;
    Uint8Array.prototype.subarray = saved.subarray;
    Object.defineProperty(CustomEvent.prototype, 'detail', saved.detail);
    return results;
  )JS"),
                                  nullptr, kStepTime);
  // results is an array only if Promise.all won the race. If the 10-second timer won, it is the
  // string "no reply" and this check fails.
  ASSERT_TRUE(calls.contains("value") && calls["value"].is_array())
      << calls << shell().diagnostics();
  // The plain call resolves exactly as it does without patches.
  EXPECT_EQ(calls["value"][0], resolved(shell().pos().origin()));
  // The bytes call gets the shell's own refusal text, so the argument check still ran on the
  // payload it was given.
  EXPECT_EQ(calls["value"][1],
            rejected("invalid args `origin` for command `set_runtime_origin`: command "
                     "set_runtime_origin expected a value for key origin but the IPC call used a "
                     "bytes payload"));
}

// Arguments that JSON.stringify treats in special ways, plus a patched Object.prototype. What the
// page gets back shows how each one was written into the message.
TEST_F(EveryKeyedCall, OddArgumentsAndAPatchedObjectPrototypeMeetTheCallsAsPlainJson) {
  const json calls = shell().step(page_step(R"JS(
    var invoke = window.__SHELL__.core.invoke, seen = [];
    // Whatever the page adds to Object.prototype takes no part in the
    // message; its own arguments are written as JSON.stringify writes them,
    // a toJSON of theirs called with the key "args".
    Object.prototype.toJSON = function () { return 'patched'; };
    Object.defineProperty(Object.prototype, 'bubbles', { get: function () { seen.push('bubbles'); return true; }, configurable: true });
    var plain = await answer(invoke('get_runtime_origin'));
    delete Object.prototype.toJSON;
    delete Object.prototype.bubbles;
    var keyed = await answer(invoke('set_fullscreen_window', { toJSON: function (key) { seen.push(key); return { fullscreen: 1 }; } }));
    var dropped = await answer(invoke('get_runtime_origin', function () {}));
    var cyclic = {}; cyclic.self = cyclic;
    var cycle = await answer(invoke('get_runtime_origin', cyclic));
    var thrown = { toString: function () { throw 'inner'; } };
    var throwing = await answer(invoke('get_runtime_origin', { toJSON: function () { throw thrown; } }));
    return { plain: plain, keyed: keyed, dropped: dropped, cycle: cycle, throwing: throwing, seen: seen };
  )JS"),
                                  nullptr, kStepTime);
  ASSERT_TRUE(calls.contains("value")) << calls << shell().diagnostics();
  const json& value = calls["value"];
  // An inherited toJSON and an inherited bubbles getter leave the argument-less call resolving as
  // usual.
  EXPECT_EQ(value["plain"], resolved(shell().pos().origin())) << calls;
  // The argument's own toJSON replaced it with {fullscreen: 1}. The integer is refused because the
  // command reads a boolean, with no coercion.
  EXPECT_EQ(value["keyed"],
            rejected("invalid args `fullscreen` for command `set_fullscreen_window`: "
                     "invalid type: integer `1`, expected a boolean"))
      << calls;
  // A function as the arguments is written as nothing, so the call runs as if it had no arguments.
  EXPECT_EQ(value["dropped"], resolved(shell().pos().origin())) << calls;
  // The engine's own JSON.stringify error text becomes the rejection message.
  EXPECT_EQ(value["cycle"],
            rejected("TypeError: JSON.stringify cannot serialize cyclic structures."))
      << calls;
  // The reply carries the thrown value "inner", the one from the failed toString, and not that
  // object's text.
  EXPECT_EQ(value["throwing"], rejected("inner")) << calls;
  // Only one key was recorded, "args", from the toJSON call; the bubbles getter was never read.
  EXPECT_EQ(value["seen"], json::array({"args"})) << calls;
}

// Each reply type has to reach the page as a value of that type. false, null, a string, a refusal
// and true must not be mixed up with one another.
TEST_F(EveryKeyedCall, EveryKindOfReplyReachesThePageAsItsValue) {
  const json calls = shell().step(page_step(R"JS(
    var invoke = window.__SHELL__.core.invoke;
    function exactly(value) { return { type: value === null ? 'null' : typeof value, value: value }; }
    return {
      no: exactly(await invoke('is_fullscreen_window')),
      none: exactly(await invoke('set_fullscreen_window', { fullscreen: false })),
      text: exactly(await invoke('get_runtime_origin')),
      refused: await answer(invoke('set_fullscreen_window', {})),
      yes: exactly(await invoke('plugin:window|is_visible', { label: 'main' }))
    };
  )JS"),
                                  nullptr, kStepTime);
  ASSERT_TRUE(calls.contains("value")) << calls << shell().diagnostics();
  const json& value = calls["value"];
  // Nothing set fullscreen before this call, so the reply is false and not an absent value.
  EXPECT_EQ(value["no"], json({{"type", "boolean"}, {"value", false}})) << calls;
  // set_fullscreen_window replies null after it succeeds, and the page must see null, not
  // undefined.
  EXPECT_EQ(value["none"], json({{"type", "null"}, {"value", nullptr}})) << calls;
  EXPECT_EQ(value["text"], json({{"type", "string"}, {"value", shell().pos().origin()}})) << calls;
  // An empty argument object is refused for the missing key, with the command and key named in the
  // text.
  EXPECT_EQ(value["refused"],
            rejected("invalid args `fullscreen` for command `set_fullscreen_window`: command "
                     "set_fullscreen_window missing required key fullscreen"))
      << calls;
  // A framework plugin command with a label argument answers true for the main window, as a
  // boolean.
  EXPECT_EQ(value["yes"], json({{"type", "boolean"}, {"value", true}})) << calls;
}

}  // namespace
