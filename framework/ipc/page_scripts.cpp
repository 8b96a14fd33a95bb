/*
 * Produces the two scripts installed in every frame and the run's invoke key. The core script runs
 * in the page's world: it freezes an invoke function onto window, sends each call as "<id>:<JSON>"
 * in a custom event on document, and settles the waiting promise from the reply event carrying the
 * same id. It also turns primary presses on drag-region elements into window commands. The relay
 * runs in a private world: it forwards each call to the native handler behind the frame's URL and
 * a line break, and re-dispatches the answer text, or text rebuilt for true, false or null, as the
 * reply event. One key, made once per process, is embedded in the core script and checked on every
 * incoming message.
 */
#include "framework/ipc/page_scripts.h"

#include <sodium.h>

#include "framework/json.h"
#include "framework/panic.h"

namespace fw {
namespace {

// Runs before the page's scripts in every frame. Everything it relies on is
// taken while the page cannot have replaced it yet. Replies arrive as JSON
// text and are only ever parsed, never run.
constexpr std::string_view kCoreScript = R"JS(
(function () {
  'use strict';
  if (window.__SHELL_INTERNALS__) return;
  var KEY = __KEY__;
  var CALL = '__shell_ipc_call__', REPLY = '__shell_ipc_reply__';
  // Every built-in the calls use is taken now, before the page's scripts
  // run: a library that later patches Map.prototype.get, JSON.parse or
  // Function.prototype.call must not leave the page's calls unanswered. A
  // method is kept as a function of its receiver, bound to the original
  // call, so that no later lookup on a prototype is ever made.
  var uncurry = Function.prototype.bind.bind(Function.prototype.call);
  var doc = document;
  var addListener = uncurry(EventTarget.prototype.addEventListener);
  var dispatch = uncurry(EventTarget.prototype.dispatchEvent);
  var detailOf = uncurry(Object.getOwnPropertyDescriptor(CustomEvent.prototype, 'detail').get);
  var Custom = CustomEvent;
  var stringify = JSON.stringify, parse = JSON.parse;
  var PromiseType = Promise, toText = String;
  var Bytes = Uint8Array, Buffer = ArrayBuffer, isView = ArrayBuffer.isView;
  var subarray = uncurry(Uint8Array.prototype.subarray);
  var toBase64 = btoa, fromCode = String.fromCharCode, applyTo = uncurry(Function.prototype.apply);
  var freeze = Object.freeze, define = Object.defineProperty;
  var indexOf = uncurry(String.prototype.indexOf), slice = uncurry(String.prototype.slice);
  var mapGet = uncurry(Map.prototype.get), mapSet = uncurry(Map.prototype.set);
  var mapDelete = uncurry(Map.prototype['delete']);
  // The calls waiting for their reply, by id. A Map: a plain object keyed by
  // ever larger ids measured slower.
  var pending = new Map();
  var nextId = 1;
  // The head of every call's JSON text; the name and the arguments are
  // written after it by JSON.stringify itself.
  var HEAD = '{"key":' + stringify(KEY) + ',"cmd":';
  // One init object for every call event: it has no prototype, so nothing
  // the page adds to Object.prototype is read while the event is made.
  var callInit = { __proto__: null, detail: null };

  function base64(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 0x8000)
      text += applyTo(fromCode, null, subarray(bytes, i, i + 0x8000));
    return toBase64(text);
  }

  // A reply is "<id>:<reply JSON>", as the relay hands back what the shell
  // answered without reading it.
  addListener(doc, REPLY, function (event) {
    var detail = detailOf(event);
    if (typeof detail !== 'string') return;
    var colon = indexOf(detail, ':');
    var id = +slice(detail, 0, colon);
    var entry = colon > 0 && mapGet(pending, id);
    if (!entry) return;
    var reply;
    try { reply = parse(slice(detail, colon + 1)); } catch (e) { return; }
    if (!reply) return;
    mapDelete(pending, id);
    if (reply.ok === true) entry.resolve(reply.value); else entry.reject(reply.error);
  }, true);

  // The call's JSON text: {"key","cmd"} and then "args" or "bytes". Only the
  // page's own arguments go through JSON.stringify, inside a holder without a
  // prototype, so nothing the page adds to Object.prototype (a toJSON, a
  // setter) takes part in writing the message, and a toJSON of the
  // arguments is called with the key "args".
  function message(cmd, args) {
    var head = HEAD + stringify(toText(cmd));
    if (args instanceof Buffer) return head + ',"bytes":"' + base64(new Bytes(args)) + '"}';
    if (isView(args))
      return head + ',"bytes":"' + base64(new Bytes(args.buffer, args.byteOffset, args.byteLength)) + '"}';
    if (args === undefined) return head + '}';
    var held = stringify({ __proto__: null, args: args });
    return held === '{}' ? head + '}' : head + ',' + slice(held, 1);
  }

  // The executor is made once: it hands out the settle functions of the
  // promise being made.
  var made;
  function keep(resolve, reject) { made = { resolve: resolve, reject: reject }; }

  function invoke(cmd, args) {
    var promise = new PromiseType(keep);
    var entry = made;
    made = undefined;
    var id = nextId++;
    var text;
    try {
      text = message(cmd, args);
    } catch (e) {
      // As a throw inside a promise's executor would: the promise is rejected.
      try { entry.reject(toText(e)); } catch (thrown) { entry.reject(thrown); }
      return promise;
    }
    mapSet(pending, id, entry);
    // "<id>:<call JSON>": the relay reads only the id and passes the rest on.
    callInit.detail = id + ':' + text;
    var event = new Custom(CALL, callInit);
    callInit.detail = null;
    dispatch(doc, event);
    return promise;
  }

  // Elements marked as drag regions move the window on a primary press and
  // toggle maximise on a double click.
  addListener(doc, 'mousedown', function (event) {
    var target = event.target;
    if (event.button !== 0 || !target || !target.hasAttribute ||
        !target.hasAttribute('data-shell-drag-region')) return;
    event.preventDefault();
    if (event.detail === 2) invoke('plugin:window|internal_toggle_maximize');
    else if (event.detail === 1) invoke('plugin:window|start_dragging');
  }, true);

  function plugin(name) {
    return function (command, argsFrom) {
      return function () {
        return invoke('plugin:' + name + '|' + command, argsFrom ? argsFrom.apply(null, arguments) : {});
      };
    };
  }
  var notification = plugin('notification'), shell = plugin('shell'), updater = plugin('updater');

  function readOnly(name, value) {
    define(window, name, { value: freeze(value), writable: false, configurable: false, enumerable: false });
  }
  readOnly('__SHELL_INTERNALS__', { invoke: invoke });
  readOnly('__SHELL__', {
    core: freeze({ invoke: invoke }),
    notification: freeze({
      isPermissionGranted: notification('is_permission_granted'),
      requestPermission: notification('request_permission'),
      sendNotification: notification('notify', function (options) {
        return { options: typeof options === 'string' ? { title: options } : options };
      })
    }),
    shell: freeze({ open: shell('open', function (path) { return { path: path }; }) }),
    updater: freeze({
      check: updater('check', function (options) { return options || {}; }),
      download: updater('download', function (options) { return options || {}; }),
      install: updater('install', function (options) { return options || {}; }),
      downloadAndInstall: updater('download_and_install', function (options) { return options || {}; })
    })
  });
})();
)JS";

// Runs in a private world of every frame: the page cannot reach its objects,
// so the URL it reports is the frame's own and the handler is out of the
// page's hands.
constexpr std::string_view kRelayScript = R"JS(
(function () {
  'use strict';
  var handlers = window.webkit && window.webkit.messageHandlers;
  var handler = handlers && handlers.shellIpc;
  if (!handler) return;
  var CALL = '__shell_ipc_call__', REPLY = '__shell_ipc_reply__';
  // This document's own objects, taken once: the page cannot touch this world.
  var doc = document, location = window.location;
  var replyInit = { detail: null };
  // The shell answers a true, false or null value as itself; the page gets
  // every reply as JSON text.
  function plain(answer) {
    if (answer === true) return '{"ok":true,"value":true}';
    if (answer === false) return '{"ok":true,"value":false}';
    if (answer === null) return '{"ok":true,"value":null}';
    return undefined;
  }
  function ignore() {}
  // A call is "<id>:<call JSON>". The JSON goes on unread behind the frame's
  // own URL and a line break (a serialised URL never holds one): the shell
  // reads the URL from here only, and judges the JSON itself. Nothing is
  // parsed or rebuilt on the way, in either direction.
  var ID = /^[1-9][0-9]{0,14}$/;
  doc.addEventListener(CALL, function (event) {
    var detail = event.detail;
    if (typeof detail !== 'string') return;
    var colon = detail.indexOf(':');
    var id = detail.slice(0, colon);
    if (colon < 1 || !ID.test(id)) return;
    handler.postMessage(location.href + '\n' + detail.slice(colon + 1)).then(function (answer) {
      var text = typeof answer === 'string' ? answer : plain(answer);
      // A dropped call is answered with nothing: the page hears nothing.
      if (text === undefined) return;
      replyInit.detail = id + ':' + text;
      var reply = new CustomEvent(REPLY, replyInit);
      replyInit.detail = null;
      doc.dispatchEvent(reply);
    }, ignore);
  }, true);
})();
)JS";

}  // namespace

// The key is substituted into the script text, so every frame injected from this string carries
// the same key that on_message checks through run_invoke_key.
std::string core_script(std::string_view invoke_key) {
  std::string script(kCoreScript);
  // Dumping through JSON turns the key into a quoted string literal, so the script reads `var KEY
  // = "…";`; a hex key needs no escaping, but any other key would still form a valid literal.
  const std::string key = Json(std::string(invoke_key)).dump();
  // Only the first occurrence is replaced, and the template holds exactly one, in the KEY
  // declaration; 7 is the length of "__KEY__". Were the marker absent, find would return npos and
  // replace would throw std::out_of_range.
  script.replace(script.find("__KEY__"), 7, key);
  return script;
}

// The view refers to a constant with static storage, so it never dangles.
std::string_view relay_script() { return kRelayScript; }

std::string make_invoke_key() {
  // sodium_init must succeed before randombytes_buf is used; it returns 1 when already
  // initialised, and only a negative result stops the process.
  if (sodium_init() < 0) panic("libsodium could not be initialised");
  unsigned char bytes[16];
  // 16 random bytes from libsodium's generator.
  randombytes_buf(bytes, sizeof bytes);
  // Each byte becomes two lowercase hex digits, so 16 bytes need 32 characters plus the
  // terminating NUL that sodium_bin2hex writes. is_run_key compares lengths first, so a key of any
  // other length is refused outright.
  char hex[sizeof bytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  return hex;
}

const std::string& run_invoke_key() {
  // A function-local static is initialised once, on first use, and the language makes that
  // initialisation thread-safe, so the scripts installed and the checks in page_bridge and
  // page_calls all see the same key for the whole run.
  static const std::string key = make_invoke_key();
  return key;
}

}  // namespace fw
