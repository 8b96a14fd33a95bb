#pragma once
// Waiting on the thread that owns the GLib default main context while its
// events keep being dispatched: a nested loop with a timer of its own.
#include <chrono>
#include <functional>

namespace fw {

// Iterates the default main context until `done()` holds or `bound` has
// passed; true when `done()` held. An empty `done` waits the whole bound.
bool iterate_main_context_until(std::chrono::milliseconds bound, const std::function<bool()>& done);

}  // namespace fw
