/*
 * Nests a loop on the default main context, with a one-shot timer that flags expiry so that each
 * blocking iteration wakes by the bound.
 */
#include "framework/loop_wait.h"

#include <glib.h>

#include "framework/gobject_ptr.h"

namespace fw {

bool iterate_main_context_until(std::chrono::milliseconds bound,
                                const std::function<bool()>& done) {
  GMainContext* context = g_main_context_default();
  bool expired = false;
  GPtr<GSource, g_source_unref> timer(g_timeout_source_new(static_cast<guint>(bound.count())));
  g_source_set_callback(
      timer.get(),
      [](gpointer data) -> gboolean {
        *static_cast<bool*>(data) = true;
        return G_SOURCE_REMOVE;
      },
      &expired, nullptr);
  g_source_attach(timer.get(), context);
  bool held = false;
  while (!(held = done && done()) && !expired) g_main_context_iteration(context, TRUE);
  // Removes an unfired timer so its callback never writes to the local expired after return.
  g_source_destroy(timer.get());
  return held;
}

}  // namespace fw
