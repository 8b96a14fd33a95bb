#include "framework/ipc/page_bridge.h"

#include <memory>
#include <string>

#include "framework/ipc/page_calls.h"
#include "framework/ipc/page_scripts.h"
#include "framework/panic.h"

namespace fw {
namespace {

struct BridgeTarget {
  std::weak_ptr<App> app;
  std::weak_ptr<GtkWebviewWindow> window;
  std::string label;
};

// Owns the engine's reply slot until the one answer is sent; dropped without
// an answer, the engine answers "undefined", which the relay ignores.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))) {}
  // The engine's objects are let go on the main thread, wherever the last
  // owner of the call (a worker task, for one) ends.
  ~PendingReply() {
    if (g_main_context_is_owner(g_main_context_default())) {
      webkit_script_message_reply_unref(reply_);
      g_object_unref(context_);
      return;
    }
    struct Held {
      WebKitScriptMessageReply* reply;
      JSCContext* context;
    };
    g_main_context_invoke(
        nullptr,
        [](gpointer data) -> gboolean {
          auto* held = static_cast<Held*>(data);
          webkit_script_message_reply_unref(held->reply);
          g_object_unref(held->context);
          delete held;
          return G_SOURCE_REMOVE;
        },
        new Held{reply_, context_});
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  // On the main thread. A true, false or null value goes back as itself,
  // which the engine carries more cheaply than text; the relay writes it out
  // as the reply text below. Every other reply travels as JSON text, parsed
  // by the page: {"ok":true,"value":...} or {"ok":false,"error":"..."},
  // written around the value's own text rather than through a second JSON
  // object.
  void send(const Result<Json>& result) {
    if (result && (result->is_boolean() || result->is_null())) {
      GObjectPtr<JSCValue> value(result->is_null()
                                     ? jsc_value_new_null(context_)
                                     : jsc_value_new_boolean(context_, result->get<bool>()));
      webkit_script_message_reply_return_value(reply_, value.get());
      return;
    }
    std::string text = result ? R"({"ok":true,"value":)" : R"({"ok":false,"error":)";
    text += result ? dump(*result) : dump(Json(result.error()));
    text += '}';
    GObjectPtr<JSCValue> value(jsc_value_new_string(context_, text.c_str()));
    webkit_script_message_reply_return_value(reply_, value.get());
  }

 private:
  static std::string dump(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
  }

  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

Responder make_responder(const AppHandle& app, std::shared_ptr<PendingReply> pending) {
  std::weak_ptr<App> weak_app = app;
  return Responder([weak_app, pending](Result<Json> result) {
    auto app = weak_app.lock();
    if (!app) return;
    auto deliver = [pending, result = std::move(result)] { pending->send(result); };
    if (app->main_thread().is_main_thread())
      deliver();
    else
      app->main_thread().post(std::move(deliver));
  });
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) {
  const auto* target = static_cast<const BridgeTarget*>(data);
  return fatal_on_panic([&] {
    auto app = target->app.lock();
    auto window = target->window.lock();
    if (!app || !window || !jsc_value_is_string(value)) return TRUE;
    char* raw = jsc_value_to_string(value);
    auto message = read_page_message(raw ? raw : "", run_invoke_key());
    g_free(raw);
    if (!message) return TRUE;
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
    dispatch_page_call(app, window, target->label, std::move(*message),
                       make_responder(app, std::move(pending)), run_invoke_key());
    return TRUE;
  });
}

void add_script(WebKitUserContentManager* manager, WebKitUserScript* script) {
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

}  // namespace

void install_page_bridge(const AppHandle& app, GtkWebviewWindow& window) {
  WebKitUserContentManager* manager = window.content_manager();
  const std::string core = core_script(run_invoke_key());
  add_script(manager,
             webkit_user_script_new(core.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  const std::string relay(relay_script());
  add_script(manager,
             webkit_user_script_new_for_world(relay.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                              WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                              kRelayWorld, nullptr, nullptr));
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(
          manager, kRelayHandler, kRelayWorld))
    panic("failed to register the page-call handler");
  auto* target = new BridgeTarget{app, window.shared_from_this(), window.label()};
  const std::string signal = std::string("script-message-with-reply-received::") + kRelayHandler;
  g_signal_connect_data(
      manager, signal.c_str(), G_CALLBACK(on_message), target,
      [](gpointer data, GClosure*) { delete static_cast<BridgeTarget*>(data); }, GConnectFlags(0));
}

}  // namespace fw
