// The engine's floor for the start-up and memory benchmarks: the least a
// program needs to show a page with WebKitGTK. One undecorated 1280 x 800
// window, one web view with default settings, the URL from the command line;
// nothing of the shell. Whatever the shell costs beyond this is our own.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

namespace {

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer) {
  gtk_main_quit();
  return FALSE;
}

// A page the engine cannot load ends the run, so the bench never waits for a
// load event that will not come.
gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer) {
  std::fprintf(stderr, "engine_floor: cannot load %s: %s\n", uri, error->message);
  gtk_main_quit();
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: engine_floor URL\n");
    return 2;
  }
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "engine_floor: no display\n");
    return 1;
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "engine floor");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), nullptr);

  GtkWidget* web_view = webkit_web_view_new();
  g_signal_connect(web_view, "load-failed", G_CALLBACK(on_load_failed), nullptr);
  gtk_container_add(GTK_CONTAINER(window), web_view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(web_view), argv[1]);

  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
