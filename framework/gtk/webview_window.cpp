/*
 * Implements Window on a GtkWindow holding one WebKitWebView. The toplevel can first be made and
 * shown by show_toplevel in a placeholder colour and then handed to create, which adds the web
 * view, connects GTK and WebKit signals with the raw object as their data, and catches up on what
 * the window went through meanwhile. The signal handlers keep a cache of window state, size and
 * position and turn changes into WindowEvents for the handlers given to on_event. Once GTK
 * destroys the window, window_ and web_view_ are null and every call guarded by alive() fails.
 */
#include "framework/gtk/webview_window.h"

#include "framework/gtk/native_background.h"
#include "framework/panic.h"

namespace fw {

namespace {

// Builds the toplevel from the configuration without showing it.
GtkWindow* configured_toplevel(const WindowConfig& config) {
  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, config.width, config.height);
  gtk_window_set_decorated(window, config.decorations);
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_skip_taskbar_hint(window, config.skip_taskbar);
  gtk_window_set_keep_above(window, config.always_on_top);
  gtk_window_set_keep_below(window, config.always_on_bottom);
  gtk_window_set_accept_focus(window, config.focusable);
  gtk_window_set_deletable(window, config.closable);
  if (config.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  // Moved only when both coordinates are given; one alone is ignored.
  if (config.x && config.y) gtk_window_move(window, *config.x, *config.y);

  GdkGeometry geometry{};
  int hints = 0;
  // An unset bound of a set pair becomes 0 for a minimum and G_MAXSHORT for a maximum: min_width
  // 300 alone gives a minimum of 300 by 0.
  if (config.min_width || config.min_height) {
    geometry.min_width = config.min_width.value_or(0);
    geometry.min_height = config.min_height.value_or(0);
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (config.max_width || config.max_height) {
    geometry.max_width = config.max_width.value_or(G_MAXSHORT);
    geometry.max_height = config.max_height.value_or(G_MAXSHORT);
    hints |= GDK_HINT_MAX_SIZE;
  }
  // GTK gets only the hints that were set, so an unconfigured pair never limits the window.
  if (hints) gtk_window_set_geometry_hints(window, nullptr, &geometry, GdkWindowHints(hints));
  return window;
}

// The web view draws nothing until its first frame has come from the web
// process, a few hundred milliseconds after start on a machine without a
// GPU; the window's own background shows meanwhile. In the colour of the
// first page, the window's first paint is already that page's colour.
GObjectPtr<GtkCssProvider> placeholder(GtkWindow* window, const WindowConfig& config) {
  // Returns an empty provider, with nothing applied, when no colour is configured or it does not
  // parse. The colour is parsed and printed again by GDK, so the CSS only holds GDK's rgb() or
  // rgba() form.
  GdkRGBA rgba;
  if (!config.placeholder_color || !gdk_rgba_parse(&rgba, config.placeholder_color->c_str()))
    return {};
  GPtr<char, g_free> text(gdk_rgba_to_string(&rgba));
  const std::string css =
      std::string("* { background-color: ") + text.get() + "; background-image: none; }";
  GObjectPtr<GtkCssProvider> provider(gtk_css_provider_new());
  if (!gtk_css_provider_load_from_data(provider.get(), css.c_str(), -1, nullptr)) return {};
  // On the window's own style context: the web view inside keeps its own.
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)),
                                 GTK_STYLE_PROVIDER(provider.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The caller keeps the provider so end_placeholder can take it off the window later.
  return provider;
}

// Maximize and fullscreen are requested before showing, so GTK applies them when the window is
// first mapped; with visible false the window stays hidden with them pending. focus picks present,
// which also raises and activates, over a plain show.
void show_configured(GtkWindow* window, const WindowConfig& config) {
  if (config.maximized) gtk_window_maximize(window);
  if (config.fullscreen) gtk_window_fullscreen(window);
  if (config.visible) {
    if (config.focus)
      gtk_window_present(window);
    else
      gtk_widget_show(GTK_WIDGET(window));
  }
}

}  // namespace

// Makes and shows the toplevel before any web view exists.
ShownToplevel GtkWebviewWindow::show_toplevel(const WindowConfig& config) {
  ShownToplevel shown;
  shown.window = configured_toplevel(config);
  shown.placeholder = placeholder(shown.window, config);
  // The colour is on screen as soon as the window is, even while the engine
  // sets itself up and this thread paints nothing.
  GdkRGBA rgba;
  // The native fill is tried only if the CSS provider was made, so both rest on the same parse;
  // where fill_natively gives false, the CSS colour is the only placeholder.
  if (shown.placeholder && gdk_rgba_parse(&rgba, config.placeholder_color->c_str()))
    shown.filled_natively = fill_natively(shown.window, rgba);
  show_configured(shown.window, config);
  return shown;
}

// Without a shown toplevel one is made here and shown only at the end, after the web view is
// inside it.
std::shared_ptr<GtkWebviewWindow> GtkWebviewWindow::create(
    const WindowConfig& config, WebKitWebContext* context,
    WebKitUserContentManager* content_manager, ShownToplevel shown) {
  // The constructor is private, so make_shared cannot reach it, while new inside the class can.
  std::shared_ptr<GtkWebviewWindow> self(new GtkWebviewWindow());
  self->label_ = config.label;
  self->maximizable_ = config.maximizable;
  self->minimizable_ = config.minimizable;
  self->content_manager_ = GObjectPtr<WebKitUserContentManager>::ref(content_manager);

  const bool on_screen = shown.window != nullptr;
  self->window_ = on_screen ? shown.window : configured_toplevel(config);
  self->placeholder_ =
      on_screen ? std::move(shown.placeholder) : placeholder(self->window_, config);
  // False whenever no shown toplevel is passed, since only show_toplevel tries the native fill.
  self->filled_natively_ = shown.filled_natively;
  GtkWidget* window = GTK_WIDGET(self->window_);

  // The context and content manager are passed as construct properties, because a web view cannot
  // change either after construction.
  self->web_view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                                 "user-content-manager", content_manager, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(self->web_view_);
  if (config.user_agent) webkit_settings_set_user_agent(settings, config.user_agent->c_str());
  if (config.default_charset)
    webkit_settings_set_default_charset(settings, config.default_charset->c_str());
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(self->web_view_));

  // Every handler receives this raw pointer; the destructor disconnects them by it before the
  // object goes.
  auto* raw = self.get();
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), raw);
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), raw);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_in), raw);
  g_signal_connect(window, "focus-out-event", G_CALLBACK(on_focus_out), raw);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), raw);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), raw);
  g_signal_connect(self->web_view_, "load-changed", G_CALLBACK(on_load_changed), raw);
  g_signal_connect(self->web_view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                   raw);

  // Showing the window does not show its children, so the view is shown on its own; in an already
  // shown window it would otherwise stay hidden.
  gtk_widget_show(GTK_WIDGET(self->web_view_));
  if (!on_screen) {
    show_configured(self->window_, config);
    return self;
  }
  // Shown before it had a child, the window gave its focus to nothing: keys
  // go to the page.
  if (!gtk_window_get_focus(self->window_)) gtk_widget_grab_focus(GTK_WIDGET(self->web_view_));
  // What the window went through before these handlers were connected.
  if (GdkWindow* gdk_window = gtk_widget_get_window(window))
    self->state_ = gdk_window_get_state(gdk_window);
  // Seeds the cached size and position, so the first configure-event emits resized or moved only
  // for a real change.
  gtk_window_get_size(self->window_, &self->width_, &self->height_);
  gtk_window_get_position(self->window_, &self->x_, &self->y_);
  return self;
}

// Nothing to do once GTK has destroyed the window, since on_destroy has cleared window_.
GtkWebviewWindow::~GtkWebviewWindow() {
  if (!window_) return;
  // The object is going away: its signal handlers must not run for it (the
  // destroy handler would ask for an owner that no longer exists).
  g_signal_handlers_disconnect_by_data(window_, this);
  if (web_view_) g_signal_handlers_disconnect_by_data(web_view_, this);
  // Its destroy handler was disconnected just above, so this path emits no destroyed event and
  // runs no on_destroyed callbacks.
  gtk_widget_destroy(GTK_WIDGET(window_));
}

// Fails once on_destroy has cleared window_.
Status GtkWebviewWindow::alive() const {
  if (!window_) return error("window not found");
  return {};
}

Result<bool> GtkWebviewWindow::is_fullscreen() const {
  TRY(alive());
  // state_ is the last state reported by window-state-event, not a fresh query, so maximize()
  // followed at once by is_maximized() can still give false until the window manager answers.
  return (state_ & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}

Result<bool> GtkWebviewWindow::is_maximized() const {
  TRY(alive());
  return (state_ & GDK_WINDOW_STATE_MAXIMIZED) != 0;
}

Result<bool> GtkWebviewWindow::is_minimized() const {
  TRY(alive());
  return (state_ & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

Result<bool> GtkWebviewWindow::is_visible() const {
  TRY(alive());
  // Both GTK's flag and the window manager's view count: a shown widget that the server reports
  // withdrawn is not visible.
  return gtk_widget_get_visible(GTK_WIDGET(window_)) && (state_ & GDK_WINDOW_STATE_WITHDRAWN) == 0;
}

Result<bool> GtkWebviewWindow::is_focused() const {
  TRY(alive());
  return gtk_window_is_active(window_) != FALSE;
}

Status GtkWebviewWindow::minimize() {
  TRY(alive());
  gtk_window_iconify(window_);
  return {};
}

Status GtkWebviewWindow::unminimize() {
  TRY(alive());
  gtk_window_deiconify(window_);
  return {};
}

Status GtkWebviewWindow::maximize() {
  TRY(alive());
  gtk_window_maximize(window_);
  return {};
}

Status GtkWebviewWindow::unmaximize() {
  TRY(alive());
  gtk_window_unmaximize(window_);
  return {};
}

Status GtkWebviewWindow::set_fullscreen(bool fullscreen) {
  TRY(alive());
  if (fullscreen)
    gtk_window_fullscreen(window_);
  else
    gtk_window_unfullscreen(window_);
  return {};
}

Status GtkWebviewWindow::show() {
  TRY(alive());
  gtk_widget_show(GTK_WIDGET(window_));
  return {};
}

Status GtkWebviewWindow::hide() {
  TRY(alive());
  gtk_widget_hide(GTK_WIDGET(window_));
  return {};
}

Status GtkWebviewWindow::set_focus() {
  TRY(alive());
  gtk_window_present(window_);
  return {};
}

Status GtkWebviewWindow::close() {
  TRY(alive());
  // GTK ignores a close request for a window that was never shown (a
  // hidden print view), which would leak it with its web view.
  if (!gtk_widget_get_realized(GTK_WIDGET(window_))) {
    // No delete-event comes from a plain destroy, so close_requested is emitted here by hand;
    // on_destroy follows from gtk_widget_destroy.
    emit({WindowEventKind::close_requested});
    gtk_widget_destroy(GTK_WIDGET(window_));
    return {};
  }
  // A realized window gets a delete-event, so on_delete emits close_requested and GTK's default
  // handler destroys it.
  gtk_window_close(window_);
  return {};
}

Status GtkWebviewWindow::start_dragging() {
  TRY(alive());
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return error("no pointer device to drag with");
  int x = 0, y = 0;
  // The drag starts from the pointer's current root position, as though the primary button had
  // just been pressed there.
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(window_, GDK_BUTTON_PRIMARY, x, y, GDK_CURRENT_TIME);
  return {};
}

namespace {

// GTK reports logical pixels; the page's window API speaks physical ones.
MonitorInfo describe_monitor(GdkMonitor* monitor) {
  // A 1920 by 1080 logical monitor at scale 2 is reported as 3840 by 2160 with scale 2.0; the
  // origin is scaled the same way.
  GdkRectangle area;
  gdk_monitor_get_geometry(monitor, &area);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  return MonitorInfo{model ? model : "",
                     {area.x * scale, area.y * scale},
                     {area.width * scale, area.height * scale},
                     double(scale)};
}

// GDK's null monitor becomes an empty optional, not an error.
std::optional<MonitorInfo> maybe_monitor(GdkMonitor* monitor) {
  if (!monitor) return std::nullopt;
  return describe_monitor(monitor);
}

}  // namespace

Result<std::string> GtkWebviewWindow::title() const {
  TRY(alive());
  const char* text = gtk_window_get_title(window_);
  return std::string(text ? text : "");
}

Result<Size> GtkWebviewWindow::inner_size() const {
  TRY(alive());
  int width = 0, height = 0;
  gtk_window_get_size(window_, &width, &height);
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
  return Size{width * scale, height * scale};
}

Result<Size> GtkWebviewWindow::outer_size() const {
  TRY(alive());
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  // An unrealized window has no frame yet; the inner size stands in.
  if (!gdk) return inner_size();
  GdkRectangle frame;
  // Frame extents include the window manager's decorations, so this can exceed inner_size.
  gdk_window_get_frame_extents(gdk, &frame);
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
  return Size{frame.width * scale, frame.height * scale};
}

Result<Position> GtkWebviewWindow::inner_position() const {
  TRY(alive());
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  // Before realization there is no GdkWindow and so no position.
  if (!gdk) return error("window is not shown");
  int x = 0, y = 0;
  gdk_window_get_origin(gdk, &x, &y);
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
  return Position{x * scale, y * scale};
}

Result<Position> GtkWebviewWindow::outer_position() const {
  TRY(alive());
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!gdk) return error("window is not shown");
  GdkRectangle frame;
  gdk_window_get_frame_extents(gdk, &frame);
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
  return Position{frame.x * scale, frame.y * scale};
}

Result<double> GtkWebviewWindow::scale_factor() const {
  TRY(alive());
  return double(gtk_widget_get_scale_factor(GTK_WIDGET(window_)));
}

Result<bool> GtkWebviewWindow::is_decorated() const {
  TRY(alive());
  return gtk_window_get_decorated(window_) != FALSE;
}

Result<bool> GtkWebviewWindow::is_resizable() const {
  TRY(alive());
  return gtk_window_get_resizable(window_) != FALSE;
}

Result<bool> GtkWebviewWindow::is_maximizable() const {
  TRY(alive());
  // Returned as configured; these two values are stored by create and never passed to GTK.
  return maximizable_;
}

Result<bool> GtkWebviewWindow::is_minimizable() const {
  TRY(alive());
  return minimizable_;
}

Result<bool> GtkWebviewWindow::is_closable() const {
  TRY(alive());
  return gtk_window_get_deletable(window_) != FALSE;
}

Result<bool> GtkWebviewWindow::is_enabled() const {
  TRY(alive());
  return gtk_widget_is_sensitive(GTK_WIDGET(window_)) != FALSE;
}

Result<bool> GtkWebviewWindow::is_always_on_top() const {
  TRY(alive());
  // ABOVE comes from the window manager's reports, so it follows config.always_on_top only once
  // the manager has confirmed it.
  return (state_ & GDK_WINDOW_STATE_ABOVE) != 0;
}

Result<std::string> GtkWebviewWindow::theme() const {
  TRY(alive());
  gboolean dark = FALSE;
  // Only GTK's prefer-dark setting is read; without settings the answer is light.
  if (GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(window_)))
    g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
  return std::string(dark ? "dark" : "light");
}

Result<Position> GtkWebviewWindow::cursor_position() const {
  TRY(alive());
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return error("no pointer device");
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
  return Position{x * scale, y * scale};
}

Result<std::vector<MonitorInfo>> GtkWebviewWindow::available_monitors() const {
  TRY(alive());
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  std::vector<MonitorInfo> monitors;
  // No display gives an empty list, not an error.
  const int count = display ? gdk_display_get_n_monitors(display) : 0;
  for (int i = 0; i < count; ++i)
    if (GdkMonitor* m = gdk_display_get_monitor(display, i))
      monitors.push_back(describe_monitor(m));
  return monitors;
}

Result<std::optional<MonitorInfo>> GtkWebviewWindow::current_monitor() const {
  TRY(alive());
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  // Before realization there is no GdkWindow, so no monitor.
  if (!display || !gdk) return std::optional<MonitorInfo>();
  return maybe_monitor(gdk_display_get_monitor_at_window(display, gdk));
}

Result<std::optional<MonitorInfo>> GtkWebviewWindow::primary_monitor() const {
  TRY(alive());
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  if (!display) return std::optional<MonitorInfo>();
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  // X servers without a primary output: the first monitor stands in.
  if (!primary && gdk_display_get_n_monitors(display) > 0)
    primary = gdk_display_get_monitor(display, 0);
  return maybe_monitor(primary);
}

Result<std::optional<MonitorInfo>> GtkWebviewWindow::monitor_from_point(double x, double y) const {
  TRY(alive());
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  if (!display) return std::optional<MonitorInfo>();
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
  // The point is in physical pixels and GDK wants logical ones: (3000, 500) at scale 2 looks up
  // (1500, 250). The integer division truncates.
  return maybe_monitor(gdk_display_get_monitor_at_point(display, int(x) / scale, int(y) / scale));
}

// Does nothing on a second call or when no placeholder was made, since placeholder_ is emptied at
// the end. The native fill goes first, then the CSS colour.
void GtkWebviewWindow::end_placeholder() {
  if (!placeholder_ || !window_) return;
  if (filled_natively_) stop_filling_natively(window_);
  filled_natively_ = false;
  gtk_style_context_remove_provider(gtk_widget_get_style_context(GTK_WIDGET(window_)),
                                    GTK_STYLE_PROVIDER(placeholder_.get()));
  placeholder_ = {};
}

Status GtkWebviewWindow::navigate(const std::string& url) {
  TRY(alive());
  webkit_web_view_load_uri(web_view_, url.c_str());
  return {};
}

Status GtkWebviewWindow::load_html(const std::string& html, const std::string& url) {
  TRY(alive());
  webkit_web_view_load_alternate_html(web_view_, html.c_str(), url.c_str(), nullptr);
  return {};
}

Status GtkWebviewWindow::add_document_start_script(const std::string& source, ScriptFrames frames) {
  // Scripts go to the content manager, so they apply to every view that uses it, from the next
  // document load onward.
  if (destroyed()) return error("the window is gone");
  if (!content_manager_) panic("failed to get the content manager of the window");
  GPtr<WebKitUserScript, webkit_user_script_unref> script(webkit_user_script_new(
      source.c_str(),
      frames == ScriptFrames::all_frames ? WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES
                                         : WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  if (!script) panic("failed to register a document script");
  webkit_user_content_manager_add_script(content_manager_.get(), script.get());
  return {};
}

Status GtkWebviewWindow::eval(const std::string& script) {
  TRY(alive());
  // No callback is given, so the script's result and any error it throws are dropped.
  webkit_web_view_evaluate_javascript(web_view_, script.data(), gssize(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
  return {};
}

std::string GtkWebviewWindow::url() const {
  // Empty after destruction, with no error, unlike the calls guarded by alive().
  if (!web_view_) return {};
  const char* uri = webkit_web_view_get_uri(web_view_);
  return uri ? uri : "";
}

void GtkWebviewWindow::on_event(EventHandler handler) { handlers_.push_back(std::move(handler)); }

void GtkWebviewWindow::emit(const WindowEvent& event) {
  // Handlers run on the main thread inside a GTK signal: a panic there is fatal.
  fatal_on_panic([&] {
    // Handlers run in the order they were registered.
    for (auto& handler : handlers_) handler(event);
  });
}

gboolean GtkWebviewWindow::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  // Only cached; a state change emits no event.
  static_cast<GtkWebviewWindow*>(data)->state_ = event->new_window_state;
  return FALSE;
}

gboolean GtkWebviewWindow::on_configure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
  auto* self = static_cast<GtkWebviewWindow*>(data);
  // Configure events come for every move and resize; comparing with the cache makes resized and
  // moved fire only on a real change, so a move from (0,0) to (10,0) at 800 by 600 emits moved
  // alone.
  if (event->width != self->width_ || event->height != self->height_) {
    self->width_ = event->width;
    self->height_ = event->height;
    self->emit({WindowEventKind::resized, false, event->width, event->height});
  }
  if (event->x != self->x_ || event->y != self->y_) {
    self->x_ = event->x;
    self->y_ = event->y;
    self->emit({WindowEventKind::moved});
  }
  return FALSE;
}

gboolean GtkWebviewWindow::on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<GtkWebviewWindow*>(data)->emit({WindowEventKind::focused, true});
  return FALSE;
}

gboolean GtkWebviewWindow::on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<GtkWebviewWindow*>(data)->emit({WindowEventKind::focused, false});
  return FALSE;
}

gboolean GtkWebviewWindow::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<GtkWebviewWindow*>(data)->emit({WindowEventKind::close_requested});
  return FALSE;  // the default: the window is destroyed
}

void GtkWebviewWindow::on_destroy(GtkWidget*, gpointer data) {
  auto* raw = static_cast<GtkWebviewWindow*>(data);
  // A destroyed handler may drop the last owner; keep the object alive here.
  auto self = raw->shared_from_this();
  if (self->web_view_) g_signal_handlers_disconnect_by_data(self->web_view_, raw);
  // Cleared before any handler runs, so a handler that calls back into the window gets the
  // window-not-found error.
  self->window_ = nullptr;
  self->web_view_ = nullptr;
  self->emit({WindowEventKind::destroyed});
  // Moved out, so each destroyed callback runs only once.
  auto handlers = std::move(self->destroyed_handlers_);
  // Inside a GTK signal too: a panic there is fatal, as in emit().
  fw::fatal_on_panic([&] {
    for (auto& fn : handlers) fn();
  });
}

void GtkWebviewWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent load_event, gpointer data) {
  // Only the end of a main-frame load; a failed load ends here too.
  if (load_event != WEBKIT_LOAD_FINISHED) return;
  static_cast<GtkWebviewWindow*>(data)->emit({WindowEventKind::page_loaded});
}

void GtkWebviewWindow::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                                 gpointer data) {
  // The view keeps its last picture and answers nothing until it loads again.
  static_cast<GtkWebviewWindow*>(data)->emit({WindowEventKind::web_process_terminated});
}

}  // namespace fw
