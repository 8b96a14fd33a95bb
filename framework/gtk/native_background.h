#pragma once
// A window's colour painted by the display server itself, before and between
// the toolkit's own paints.
#include <gtk/gtk.h>

namespace fw {

// From the moment `window` is mapped, the display server fills every part of
// it that GTK has not painted with `colour`, even while this process is busy
// and paints nothing (on X11: the window's own background). Realizes the
// window. False where the display server offers no such fill.
bool fill_natively(GtkWindow* window, const GdkRGBA& colour);

// Back to GTK's painting alone.
void stop_filling_natively(GtkWindow* window);

}  // namespace fw
