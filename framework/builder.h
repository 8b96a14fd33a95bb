#pragma once
// Builds the application from plugins, managed state, the setup hook and the
// command handler, then runs the GTK main loop on the calling thread.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "framework/app.h"
#include "framework/context.h"
#include "framework/gtk/webview_window.h"

namespace fw {

// Called for every webview window created from the configuration, before its
// first load (the page-call bridge installs itself this way).
using WebviewHook = std::function<void(const AppHandle&, GtkWebviewWindow&)>;

class Builder {
 public:
  Builder();
  Builder& plugin(Plugin plugin);
  template <class T>
  Builder& manage(T value) {
    auto boxed = std::make_shared<T>(std::move(value));
    states_.push_back([boxed](App& app) { app.manage<T>(std::move(*boxed)); });
    return *this;
  }
  Builder& setup(SetupHook hook);
  Builder& invoke_handler(InvokeHandler handler);
  Builder& webview_hook(WebviewHook hook);
  // The configured windows that are shown at start go on screen, in their
  // placeholder colour, right after the display opens and before the engine
  // sets itself up; `start` then builds them around their web views.
  Builder& show_windows_early();

  // Opens the display and creates the application. Fails when there is no
  // display or the engine cannot be set up.
  Result<AppHandle> build(Context context);

 private:
  std::vector<Plugin> plugins_;
  std::vector<std::function<void(App&)>> states_;
  SetupHook setup_;
  InvokeHandler invoke_handler_;
  std::vector<WebviewHook> webview_hooks_;
  bool windows_early_ = false;
};

// Runs the event loop and `start`s the application in it. Never returns; the
// process ends with the exit code asked for.
[[noreturn]] void run(const AppHandle& app);

// How long setup waits at most for the configured windows to load their
// embedded pages: far above the few hundred milliseconds a page from memory
// takes on a busy till, and a stuck engine delays setup by no more than this.
inline constexpr std::chrono::milliseconds kFirstLoadBound{5000};

// How long a window keeps its placeholder colour at most, waiting for the
// page that setup loads after the embedded one to be drawn: a slow shop
// server still answers within it, and a window whose page never comes
// shows its embedded page all along.
inline constexpr std::chrono::milliseconds kPlaceholderBound{120000};

// On the main thread, with the loop running: creates the configured windows
// on their embedded pages and, once these have loaded (see when_loaded),
// calls the setup hook once. A window that cannot be created or a setup error
// is fatal ("Failed to setup app: ...").
void start(const AppHandle& app);

// How long the build waits at most for the early windows' first paint (see
// Builder::show_windows_early) where the display server does not fill them
// itself: a window manager maps and GTK paints them in a few tens of
// milliseconds; a display that never shows them delays the engine's start by
// no more than this.
inline constexpr std::chrono::milliseconds kEarlyPaintBound{150};

// The engine objects shared by every webview of the application.
struct WebPlatform {
  GObjectPtr<WebKitWebContext> web_context;
  std::vector<WebviewHook> webview_hooks;
  SetupHook setup;
  // Toplevels already on screen, by window label, until their window is made.
  std::map<std::string, ShownToplevel> shown_toplevels;
};

// Whether a new webview gets the page-call bridge and every other webview
// hook (the app's windows), or none (hidden print views).
enum class WebviewHooks { installed, none };

// Creates a window with its webview. The window is registered with the app
// under its label.
std::shared_ptr<GtkWebviewWindow> create_webview_window(const AppHandle& app,
                                                        const WindowConfig& config,
                                                        WebviewHooks hooks);

// The URL a window's configured `url` loads: application-relative addresses
// are embedded assets on the asset origin; absolute URLs are kept.
std::string window_start_url(const WindowConfig& config);

}  // namespace fw
