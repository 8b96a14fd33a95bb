/*
 * Tracks the main window's fullscreen state in a shared atomic flag and pushes an
 * emitFullscreenState line to the page whenever a resize or focus event finds that the state
 * changed. The flag is seeded from the window at attach time, and the handler is registered by a
 * task posted to the main thread.
 */
#include "src/lib/fullscreen_watcher.h"

#include "src/lib/push_line.h"

namespace velmorika {

void emit_fullscreen_state(fw::Window& window, bool fullscreen) {
  push_to_window(window, push_line("emitFullscreenState", fullscreen ? "true" : "false"));
}

fw::Window::EventHandler watch_fullscreen(std::weak_ptr<fw::Window> window,
                                          std::shared_ptr<std::atomic<bool>> last_fullscreen) {
  return [window = std::move(window),
          last_fullscreen = std::move(last_fullscreen)](const fw::WindowEvent& event) {
    // Only a new size or a focus change makes a change of state plausible.
    if (event.kind != fw::WindowEventKind::resized && event.kind != fw::WindowEventKind::focused)
      return;
    auto target = window.lock();
    if (!target) return;
    const bool now = target->is_fullscreen().value_or(false);
    // exchange stores the new state and returns the old one, so only a change is pushed. From
    // false, a resize into fullscreen pushes true; a second resize while still fullscreen pushes
    // nothing.
    if (last_fullscreen->exchange(now) != now) emit_fullscreen_state(*target, now);
  };
}

void attach_fullscreen_watcher(fw::App& app, std::shared_ptr<fw::Window> window) {
  // Seeding with the current state means the first event after attaching reports nothing unless
  // the state really changed.
  auto last_fullscreen =
      std::make_shared<std::atomic<bool>>(window->is_fullscreen().value_or(false));
  auto handler = watch_fullscreen(window, std::move(last_fullscreen));
  // The posted task keeps a strong reference to the window until it runs; the handler inside holds
  // only a weak one.
  app.main_thread().post([window = std::move(window), handler = std::move(handler)]() mutable {
    window->on_event(std::move(handler));
  });
}

}  // namespace velmorika
