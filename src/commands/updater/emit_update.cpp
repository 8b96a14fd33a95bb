#include "src/commands/updater/emit_update.h"

#include "src/lib/push_line.h"

namespace velmorika {

void emit_update(fw::App& app, const UpdateEvent& event) {
  // Visible or minimised does not matter: update events always go out. The
  // main-window lookup happens on the main thread, where the push runs.
  push_to_main_window(app, push_line("emitUpdate", event.to_json()));
}

}  // namespace velmorika
