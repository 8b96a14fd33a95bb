/*
 * Sets the X11 background pixel of the window's server-side window to a colour, so the X server
 * paints that colour wherever GTK has not drawn, and stop_filling_natively clears it again. Only
 * TrueColor visuals on X11 are handled; anything else gives false.
 */
#include "framework/gtk/native_background.h"

#include <cmath>

// Last: Xlib defines names (Status) that other headers use.
#include <gdk/gdkx.h>

namespace fw {
namespace {

// One colour channel, scaled into the bits the visual gives it.
unsigned long channel(double value, unsigned long mask) {
  if (mask == 0) return 0;
  // The mask's lowest set bit gives the channel's offset and the shifted mask its maximum: for
  // 0xff00, shift is 8 and top is 255, so 0.5 rounds to 128 and lands at 0x8000.
  const int shift = __builtin_ctzl(mask);
  const unsigned long top = mask >> shift;
  return (static_cast<unsigned long>(std::lround(value * double(top))) << shift) & mask;
}

}  // namespace

bool fill_natively(GtkWindow* window, const GdkRGBA& colour) {
  gtk_widget_realize(GTK_WIDGET(window));
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  if (!gdk_window || !GDK_IS_X11_WINDOW(gdk_window)) return false;
  Visual* visual = gdk_x11_visual_get_xvisual(gdk_window_get_visual(gdk_window));
  if (!visual || visual->c_class != TrueColor) return false;
  unsigned long pixel = channel(colour.red, visual->red_mask) |
                        channel(colour.green, visual->green_mask) |
                        channel(colour.blue, visual->blue_mask);
  // A visual with an alpha channel: opaque.
  const int depth = gdk_visual_get_depth(gdk_window_get_visual(gdk_window));
  // Depths above 24 hold bits outside the three colour masks, taken as alpha and set to all ones:
  // depth 32 adds 0xff000000. The upper bound keeps the shift below the width of unsigned long.
  if (depth > 24 && depth < int(sizeof(unsigned long) * 8)) {
    const unsigned long all = (1UL << depth) - 1;
    pixel |= all & ~(visual->red_mask | visual->green_mask | visual->blue_mask);
  }
  XSetWindowBackground(GDK_WINDOW_XDISPLAY(gdk_window), GDK_WINDOW_XID(gdk_window), pixel);
  return true;
}

void stop_filling_natively(GtkWindow* window) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  if (!gdk_window || !GDK_IS_X11_WINDOW(gdk_window)) return;
  // With no background pixmap, the X server no longer paints exposed parts of the window.
  XSetWindowBackgroundPixmap(GDK_WINDOW_XDISPLAY(gdk_window), GDK_WINDOW_XID(gdk_window), None);
}

}  // namespace fw
