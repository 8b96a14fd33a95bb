#include "framework/gtk/frame_guard.h"

#include <string>

namespace fw {
namespace {

// Main world of every frame, before the frame's own scripts. A frame of the
// top document's origin keeps its dialogs. The replacements can be neither
// overwritten nor deleted; a fresh frame the page makes gets them as well
// before it can be reached.
constexpr std::string_view kQuietDialogs = R"JS(
(function () {
  'use strict';
  if (window === window.top) return;
  var ancestors = location.ancestorOrigins;
  var topOrigin = ancestors && ancestors.length ? ancestors[ancestors.length - 1] : null;
  if (topOrigin !== null && topOrigin !== 'null' && self.origin === topOrigin) return;
  var define = Object.defineProperty;
  var lock = function (target, name, value) {
    try { define(target, name, { value: value, writable: false, configurable: false, enumerable: true }); }
    catch (e) {}
  };
  lock(window, 'alert', function alert() {});
  lock(window, 'confirm', function confirm() { return false; });
  lock(window, 'prompt', function prompt() { return null; });
  lock(window, 'print', function print() {});
  var execCommand = Document.prototype.execCommand;
  var apply = Function.prototype.apply.bind(execCommand);
  var lower = String.prototype.toLowerCase;
  lock(Document.prototype, 'execCommand', function execCommand(command) {
    var name = String(command);
    if (lower.call(name) === 'print') return false;
    var args = Array.prototype.slice.call(arguments);
    args[0] = name;
    return apply(this, args);
  });
})();
)JS";

// A private world of every frame: the page cannot see or undo what it keeps
// here. A document of the top's origin gives every iframe it holds whose
// address is of another origin the engine's sandbox, with all freedoms but
// top navigation without a click and modal dialogs; an iframe that comes
// with its own sandbox loses those two of its tokens.
constexpr std::string_view kFrameSandbox = R"JS(
(function () {
  'use strict';
  var ancestors = location.ancestorOrigins;
  var topOrigin = window === window.top ? location.origin
      : (ancestors && ancestors.length ? ancestors[ancestors.length - 1] : null);
  if (topOrigin === null || topOrigin === 'null' || self.origin !== topOrigin) return;
  var FREEDOMS = ['allow-downloads', 'allow-forms', 'allow-orientation-lock', 'allow-pointer-lock',
                  'allow-popups', 'allow-popups-to-escape-sandbox', 'allow-presentation',
                  'allow-same-origin', 'allow-scripts', 'allow-storage-access-by-user-activation',
                  'allow-top-navigation-by-user-activation'];
  var ours = new WeakMap();  // iframe -> the sandbox value this script set

  function foreign(frame) {
    var src = frame.getAttribute('src');
    if (src === null || src === '' || frame.hasAttribute('srcdoc')) return false;
    var url;
    try { url = new URL(src, document.baseURI); } catch (e) { return false; }
    if (url.protocol === 'about:' || url.protocol === 'javascript:') return false;
    return url.origin !== topOrigin;  // data: URLs have no origin ("null")
  }

  function narrowed(value) {
    var tokens = value.split(/[\t\n\f\r ]+/).filter(function (t) { return t !== ''; });
    var lowered = tokens.map(function (t) { return t.toLowerCase(); });
    var kept = tokens.filter(function (t, i) {
      return lowered[i] !== 'allow-top-navigation' && lowered[i] !== 'allow-modals';
    });
    if (lowered.indexOf('allow-top-navigation') >= 0 &&
        lowered.indexOf('allow-top-navigation-by-user-activation') < 0)
      kept.push('allow-top-navigation-by-user-activation');
    return kept.join(' ');
  }

  function guard(frame) {
    var current = frame.getAttribute('sandbox');
    if (!foreign(frame)) {
      // Back to this origin: a sandbox of ours goes; the page's own stays.
      if (ours.has(frame) && current === ours.get(frame)) frame.removeAttribute('sandbox');
      ours.delete(frame);
      return;
    }
    var wanted = current === null || (ours.has(frame) && current === ours.get(frame))
        ? FREEDOMS.join(' ') : narrowed(current);
    if (current !== wanted) frame.setAttribute('sandbox', wanted);
    ours.set(frame, wanted);
  }

  function guardAll(root) {
    if (root.nodeType !== 1 && root.nodeType !== 9 && root.nodeType !== 11) return;
    if (root.localName === 'iframe') guard(root);
    if (root.querySelectorAll) {
      var frames = root.querySelectorAll('iframe');
      for (var i = 0; i < frames.length; i++) guard(frames[i]);
    }
  }

  new MutationObserver(function (records) {
    for (var i = 0; i < records.length; i++) {
      var record = records[i];
      if (record.type === 'attributes') {
        if (record.target.localName === 'iframe') guard(record.target);
      } else {
        for (var j = 0; j < record.addedNodes.length; j++) guardAll(record.addedNodes[j]);
      }
    }
  }).observe(document, { childList: true, subtree: true, attributes: true,
                         attributeFilter: ['src', 'srcdoc', 'sandbox'] });
})();
)JS";

void add(WebKitUserContentManager* manager, WebKitUserScript* script) {
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

}  // namespace

std::string_view quiet_dialogs_script() { return kQuietDialogs; }
std::string_view frame_sandbox_script() { return kFrameSandbox; }

void install_frame_guard(WebKitUserContentManager* manager) {
  const std::string quiet(kQuietDialogs);
  add(manager,
      webkit_user_script_new(quiet.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  const std::string sandbox(kFrameSandbox);
  add(manager,
      webkit_user_script_new_for_world(sandbox.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                       "shell-frame-guard", nullptr, nullptr));
}

}  // namespace fw
