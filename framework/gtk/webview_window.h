#pragma once
// A GTK window holding one WebKit web view: the Linux implementation of Window.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/config.h"
#include "framework/gobject_ptr.h"
#include "framework/window.h"

namespace fw {

// A window's toplevel, on screen before its web view exists: in the
// window's placeholder colour while the engine sets itself up.
struct ShownToplevel {
  GtkWindow* window = nullptr;
  GObjectPtr<GtkCssProvider> placeholder;
  // The display server fills it with the placeholder colour without waiting
  // for a paint of ours (see fill_natively).
  bool filled_natively = false;
};

class GtkWebviewWindow final : public Window,
                               public std::enable_shared_from_this<GtkWebviewWindow> {
 public:
  // Makes the configured toplevel and shows it; `create` takes it over.
  static ShownToplevel show_toplevel(const WindowConfig& config);

  // Creates the window and its web view from the configuration; the web view
  // uses the given content manager (scripts and message handlers) and context.
  // With `shown`, the window is that toplevel, already on screen.
  static std::shared_ptr<GtkWebviewWindow> create(const WindowConfig& config,
                                                  WebKitWebContext* context,
                                                  WebKitUserContentManager* content_manager,
                                                  ShownToplevel shown = {});
  ~GtkWebviewWindow() override;

  GtkWindow* gtk_window() const { return window_; }
  WebKitWebView* web_view() const { return web_view_; }
  WebKitUserContentManager* content_manager() const { return content_manager_.get(); }
  bool destroyed() const { return window_ == nullptr; }

  std::string label() const override { return label_; }
  std::vector<std::string> webview_labels() const override { return {label_}; }

  Result<bool> is_fullscreen() const override;
  Result<bool> is_maximized() const override;
  Result<bool> is_minimized() const override;
  Result<bool> is_visible() const override;
  Result<bool> is_focused() const override;

  Status minimize() override;
  Status unminimize() override;
  Status maximize() override;
  Status unmaximize() override;
  Status set_fullscreen(bool fullscreen) override;
  Status show() override;
  Status hide() override;
  Status set_focus() override;
  Status close() override;
  Status start_dragging() override;

  Result<std::string> title() const override;
  Result<Size> inner_size() const override;
  Result<Size> outer_size() const override;
  Result<Position> inner_position() const override;
  Result<Position> outer_position() const override;
  Result<double> scale_factor() const override;
  Result<bool> is_decorated() const override;
  Result<bool> is_resizable() const override;
  Result<bool> is_maximizable() const override;
  Result<bool> is_minimizable() const override;
  Result<bool> is_closable() const override;
  Result<bool> is_enabled() const override;
  Result<bool> is_always_on_top() const override;
  Result<std::string> theme() const override;
  Result<Position> cursor_position() const override;
  Result<std::vector<MonitorInfo>> available_monitors() const override;
  Result<std::optional<MonitorInfo>> current_monitor() const override;
  Result<std::optional<MonitorInfo>> primary_monitor() const override;
  Result<std::optional<MonitorInfo>> monitor_from_point(double x, double y) const override;

  Status navigate(const std::string& url) override;
  Status load_html(const std::string& html, const std::string& url) override;
  Status eval(const std::string& script) override;
  std::string url() const override;
  Status add_document_start_script(const std::string& source, ScriptFrames frames) override;

  void on_event(EventHandler handler) override;

  // The window's own colour goes (see WindowConfig::placeholder_color); call
  // once the web view is drawing a page over the whole window.
  void end_placeholder();

  // Called once when GTK destroys the window.
  void on_destroyed(std::function<void()> fn) { destroyed_handlers_.push_back(std::move(fn)); }

 private:
  GtkWebviewWindow() = default;
  void emit(const WindowEvent& event);
  Status alive() const;

  static gboolean on_window_state(GtkWidget*, GdkEventWindowState*, gpointer);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer);
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer);
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer);
  static void on_destroy(GtkWidget*, gpointer);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                        gpointer);

  std::string label_;
  bool maximizable_ = true;
  bool minimizable_ = true;
  GtkWindow* window_ = nullptr;  // owned by GTK's toplevel list until destroyed
  WebKitWebView* web_view_ = nullptr;
  GObjectPtr<WebKitUserContentManager> content_manager_;
  GObjectPtr<GtkCssProvider> placeholder_;
  bool filled_natively_ = false;
  GdkWindowState state_ = GdkWindowState(0);
  int width_ = 0, height_ = 0, x_ = 0, y_ = 0;
  std::vector<EventHandler> handlers_;
  std::vector<std::function<void()>> destroyed_handlers_;
};

}  // namespace fw
