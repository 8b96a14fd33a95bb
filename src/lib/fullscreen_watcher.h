#pragma once
// Keeps the page told whether the main window is fullscreen, whichever way
// the change came about.
#include <atomic>
#include <memory>

#include "framework/app.h"
#include "framework/window.h"

namespace velmorika {

// Pushes the state into the window's page without waiting; a push that cannot
// be handed over is lost.
void emit_fullscreen_state(fw::Window& window, bool fullscreen);

// The event handler: on a resize or focus change it re-reads the fullscreen
// state (a failed query counts as false) and pushes it when it differs from
// `last_fullscreen`. Holds the window weakly: the window owns its handlers.
fw::Window::EventHandler watch_fullscreen(std::weak_ptr<fw::Window> window,
                                          std::shared_ptr<std::atomic<bool>> last_fullscreen);

// Reads the window's state now and attaches the watcher through the main
// loop, so it takes effect once the loop handles the request.
void attach_fullscreen_watcher(fw::App& app, std::shared_ptr<fw::Window> window);

}  // namespace velmorika
