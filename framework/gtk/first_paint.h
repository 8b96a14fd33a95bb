#pragma once
// Waiting until a web view shows the document it is loading: the load has
// finished, the engine has drawn a frame of it and GTK has painted that frame
// on screen. A navigation requested before then replaces the document before
// it ever appears (the window stays blank for as long as the next page takes).
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>

namespace fw {

// Calls `then` once, on the main thread: after the web view's current load has
// been painted, as soon as that load fails, or when `bound` has passed, so a
// web view that never paints (a hidden window, a stuck engine) delays the
// caller by `bound` at most. Call it right after starting the load.
void when_painted(WebKitWebView* view, std::chrono::milliseconds bound, std::function<void()> then);

// The same, without waiting for the paint: `then` runs once the current load
// has finished (or failed, or `bound` has passed).
void when_loaded(WebKitWebView* view, std::chrono::milliseconds bound, std::function<void()> then);

}  // namespace fw
