#pragma once
// When a print may start on a document that is still loading. Printed while
// its first bytes are on the way, a document comes out as a blank page (a
// busy machine is slow to start the web process); waiting for the whole load
// means a logo on a server that never answers holds the receipt back for
// good. So the print waits for the load for a bounded time, then prints what
// has arrived, but never a document that has not yet been parsed to its end.
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>

namespace fw {

// How long a print waits for the rest of the document's load (images, fonts,
// style sheets) once the document itself is in. A logo from the shop's own
// server or the till's disk loads in well under a second; a cashier hands
// over a receipt within a few; and the rest of the 15 s print deadline stays
// for the printing proper.
inline constexpr std::chrono::milliseconds kPrintLoadBound{3000};

// Calls `print` once the view's document is ready to print: its load has
// finished, or `bound` has passed and the document in the view is the one
// being loaded, with its whole text parsed (scripts that hold the parser
// included). Calls `drop` instead when the view goes away first. Exactly one
// of them runs, on the main thread, never before this returns.
void when_ready_to_print(WebKitWebView* view, std::chrono::milliseconds bound,
                         std::function<void()> print, std::function<void()> drop);

}  // namespace fw
