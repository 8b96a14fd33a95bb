#include "framework/print/loop_pause.h"

#include <glib.h>

#include "framework/gobject_ptr.h"

namespace fw {
namespace {

class MainLoopPause final : public LoopPause {
 public:
  std::chrono::steady_clock::time_point now() const override {
    return std::chrono::steady_clock::now();
  }

  void pause(std::chrono::milliseconds duration) override {
    GMainContext* context = g_main_context_default();
    bool elapsed = false;
    GPtr<GSource, g_source_unref> timer(g_timeout_source_new(static_cast<guint>(duration.count())));
    g_source_set_callback(
        timer.get(),
        [](gpointer data) -> gboolean {
          *static_cast<bool*>(data) = true;
          return G_SOURCE_REMOVE;
        },
        &elapsed, nullptr);
    g_source_attach(timer.get(), context);
    while (!elapsed) g_main_context_iteration(context, TRUE);
    g_source_destroy(timer.get());
  }
};

}  // namespace

std::shared_ptr<LoopPause> make_main_loop_pause() { return std::make_shared<MainLoopPause>(); }

}  // namespace fw
