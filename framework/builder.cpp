#include "framework/builder.h"

#include <gtk/gtk.h>
#include <malloc.h>
#include <webkit2/webkit2.h>

#include <cstdio>

#include "framework/gtk/first_paint.h"
#include "framework/gtk/frame_guard.h"
#include "framework/gtk/web_sandbox.h"
#include "framework/ipc/page_bridge.h"
#include "framework/loop_wait.h"
#include "framework/panic.h"
#include "framework/paths.h"
#include "framework/start_command.h"

namespace fw {
namespace {

// Serves embedded assets on the custom scheme, with the fallback order of
// resolve_asset; every path gets an answer while "/index.html" exists.
void serve_asset(WebKitURISchemeRequest* request, gpointer data) {
  auto* app = static_cast<App*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  const auto& assets = app->context().assets;
  std::optional<ResolvedAsset> asset;
  if (assets) asset = resolve_asset(*assets, path ? path : "");
  if (!asset) {
    GPtr<GError, g_error_free> error(
        g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "asset not found"));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  const gsize size = asset->bytes.size();
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_data(
      g_memdup2(asset->bytes.data(), size), gssize(size), g_free));
  webkit_uri_scheme_request_finish(request, stream.get(), gint64(size), asset->mime_type.c_str());
}

// Without a GPU the engine's default GPU painting runs on a software GL
// driver; its own CPU painter draws the same pixels with less memory. Measured
// on a 15-core machine without a GPU (bench/startup_memory.py, 5-9 runs): PSS
// of the process tree 1 s after the POS page's load event 243 MiB instead of
// 286 MiB, start-up unchanged. Compositing stays on (3D transforms and WebGL
// render as before; the hardware-acceleration policy "never" and turning off
// the DMA-BUF renderer save more but flatten 3D transforms, so they are not
// used). Set before the first web process starts, which inherits it; a value
// the user set wins.
void prefer_cpu_painting_without_gpu() {
  if (g_file_test("/dev/dri", G_FILE_TEST_IS_DIR)) {
    GDir* dir = g_dir_open("/dev/dri", 0, nullptr);
    bool has_render_node = false;
    while (const char* name = dir ? g_dir_read_name(dir) : nullptr)
      if (g_str_has_prefix(name, "renderD")) has_render_node = true;
    if (dir) g_dir_close(dir);
    if (has_render_node) return;
  }
  g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
}

// Start-up frees megabytes of heap (GTK and engine set-up, the context
// build, the splash page) that the allocator would keep resident for good:
// measured 1.5 MiB of the main process's heap. Given back once, when the
// first page after setup is on screen and start-up is over.
void release_startup_heap() { malloc_trim(0); }

// Remote page content runs confined where the machine can confine it.
void confine_web_processes(WebKitWebContext* context, WebSandboxProbe& probe) {
  if (auto usable = probe.wait(); !usable) {
    std::fprintf(stderr, "web content sandbox unavailable (%s); web pages run without it\n",
                 usable.error().c_str());
    return;
  }
  webkit_web_context_set_sandbox_enabled(context, TRUE);
}

GObjectPtr<WebKitWebContext> make_web_context(App& app, WebSandboxProbe& sandbox) {
  prefer_cpu_painting_without_gpu();
  // Browsing data (cookies, local storage) persist between runs in the
  // application's own folders.
  std::string data_dir, cache_dir;
  if (auto dir = app_data_dir(app.config().identifier)) data_dir = (*dir / "webview").string();
  if (auto dir = app_cache_dir(app.config().identifier)) cache_dir = (*dir / "webview").string();
  GObjectPtr<WebKitWebsiteDataManager> manager(webkit_website_data_manager_new(
      "base-data-directory", data_dir.empty() ? nullptr : data_dir.c_str(), "base-cache-directory",
      cache_dir.empty() ? nullptr : cache_dir.c_str(), nullptr));
  GObjectPtr<WebKitWebContext> context(
      webkit_web_context_new_with_website_data_manager(manager.get()));
  confine_web_processes(context.get(), sandbox);
  if (!data_dir.empty()) {
    WebKitCookieManager* cookies = webkit_website_data_manager_get_cookie_manager(manager.get());
    std::string file = data_dir + "/cookies.sqlite";
    webkit_cookie_manager_set_persistent_storage(cookies, file.c_str(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  }
  std::string scheme(asset_scheme);
  webkit_web_context_register_uri_scheme(context.get(), scheme.c_str(), serve_asset, &app, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  return context;
}

std::map<std::string, ShownToplevel> show_windows(const Config& config) {
  std::map<std::string, ShownToplevel> shown;
  bool all_filled = true;
  for (const auto& window : config.windows) {
    if (!window.create || !window.visible || !window.placeholder_color) continue;
    const auto& toplevel = shown[window.label] = GtkWebviewWindow::show_toplevel(window);
    all_filled = all_filled && toplevel.filled_natively;
  }
  // Where the display server fills them itself, nothing waits for a paint.
  if (all_filled) {
    gdk_display_flush(gdk_display_get_default());
    return shown;
  }
  std::size_t painted = 0;
  std::vector<std::pair<GtkWindow*, gulong>> handlers;
  for (auto& [label, toplevel] : shown)
    handlers.emplace_back(toplevel.window, g_signal_connect_after(
                                               toplevel.window, "draw",
                                               G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer data) {
                                                 ++*static_cast<std::size_t*>(data);
                                                 return FALSE;
                                               }),
                                               &painted));
  iterate_main_context_until(kEarlyPaintBound, [&] { return painted >= shown.size(); });
  for (auto [window, id] : handlers) g_signal_handler_disconnect(window, id);
  return shown;
}

}  // namespace

Builder::Builder() = default;

Builder& Builder::show_windows_early() {
  windows_early_ = true;
  return *this;
}

Builder& Builder::plugin(Plugin plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

Builder& Builder::invoke_handler(InvokeHandler handler) {
  invoke_handler_ = std::move(handler);
  return *this;
}

Builder& Builder::webview_hook(WebviewHook hook) {
  webview_hooks_.push_back(std::move(hook));
  return *this;
}

Result<AppHandle> Builder::build(Context context) {
  // Read now, while the path still names the file this process came from.
  (void)start_command();
  // Runs while GTK starts.
  WebSandboxProbe sandbox;
  if (!gtk_init_check(nullptr, nullptr)) return error("failed to initialize GTK: no display");
  auto app = std::make_shared<App>(std::move(context), make_glib_dispatcher());
  for (auto& p : plugins_) app->add_plugin(p);
  for (auto& add : states_) add(*app);
  app->set_invoke_handler(invoke_handler_);
  WebPlatform platform;
  // Without a GPU the engine's set-up takes a few hundred milliseconds; the
  // windows' colour is on screen before it.
  if (windows_early_) platform.shown_toplevels = show_windows(app->config());
  platform.web_context = make_web_context(*app, sandbox);
  platform.webview_hooks = webview_hooks_;
  platform.setup = setup_;
  app->manage<WebPlatform>(std::move(platform));
  for (auto& p : plugins_)
    if (p.init) p.init(app);
  return app;
}

std::string window_start_url(const WindowConfig& config) {
  const std::string& url = config.url;
  if (url.find("://") != std::string::npos) return url;
  std::string path = url;
  while (!path.empty() && path.front() == '/') path.erase(0, 1);
  return std::string(asset_scheme) + "://" + std::string(asset_host) + "/" + path;
}

std::shared_ptr<GtkWebviewWindow> create_webview_window(const AppHandle& app,
                                                        const WindowConfig& config,
                                                        WebviewHooks hooks) {
  auto& platform = app->state<WebPlatform>();
  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  ShownToplevel shown;
  if (auto it = platform.shown_toplevels.find(config.label); it != platform.shown_toplevels.end()) {
    shown = std::move(it->second);
    platform.shown_toplevels.erase(it);
  }
  auto window =
      GtkWebviewWindow::create(config, platform.web_context.get(), content.get(), std::move(shown));
  if (hooks == WebviewHooks::installed) {
    // The page-call bridge comes first, so every document of this webview has it.
    install_page_bridge(app, *window);
    install_frame_guard(window->content_manager());
    for (auto& hook : platform.webview_hooks) hook(app, *window);
  }
  app->add_window(window);
  std::weak_ptr<App> weak_app = app;
  std::string label = config.label;
  window->on_destroyed([weak_app, label, visible = config.visible] {
    auto app = weak_app.lock();
    if (!app) return;
    app->remove_window(label);
    // The framework's default: the application ends with its last window.
    if (visible) {
      bool any_left = false;
      for (auto& w : app->windows())
        if (w->is_visible().value_or(false)) any_left = true;
      if (!any_left) app->exit(0);
    }
  });
  return window;
}

void start(const AppHandle& app) {
  fatal_on_panic([&] {
    std::vector<std::shared_ptr<GtkWebviewWindow>> shown;
    for (const auto& config : app->config().windows) {
      if (!config.create) continue;
      auto window = create_webview_window(app, config, WebviewHooks::installed);
      if (auto loaded = window->navigate(window_start_url(config)); !loaded)
        fatal_exit("Failed to setup app: " + loaded.error());
      shown.push_back(std::move(window));
    }
    // Setup navigates away from the embedded pages. Asked for in this same
    // turn, that navigation would cancel them before they commit; asked for
    // before they have loaded, it would stop their parsing half-way. Once
    // loaded they stay on screen, and get painted, until the next document
    // commits: on a slow shop server that is what the user sees, and on a
    // fast one the shop's page does not wait for their first frame.
    auto remaining = std::make_shared<std::size_t>(shown.size());
    auto run_setup = [app, remaining] {
      if (*remaining > 0 && --*remaining > 0) return;
      auto& setup = app->state<WebPlatform>().setup;
      if (!setup) return;
      if (auto done = setup(app); !done) fatal_exit("Failed to setup app: " + done.error());
    };
    if (shown.empty()) return run_setup();
    for (const auto& window : shown) {
      when_loaded(window->web_view(), kFirstLoadBound, [window, run_setup] {
        run_setup();
        // Between the next document's arrival and its first frame the web
        // view draws nothing and the window shows through: the placeholder
        // stays until that frame is on screen too.
        when_painted(window->web_view(), kPlaceholderBound, [window] {
          window->end_placeholder();
          release_startup_heap();
        });
      });
    }
  });
}

void run(const AppHandle& app) {
  static int exit_code = 0;
  app->set_loop_quit([](int code) {
    exit_code = code;
    gtk_main_quit();
  });
  auto* boxed = new AppHandle(app);
  g_idle_add_full(
      G_PRIORITY_HIGH_IDLE,
      [](gpointer data) -> gboolean {
        start(*static_cast<AppHandle*>(data));
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<AppHandle*>(data); });
  gtk_main();
  app->run_cleanup();
  std::fflush(nullptr);
  _exit(exit_code);
}

}  // namespace fw
