// X protocol errors while SDL shows the window through X11.
#pragma once

#include <X11/Xlib.h>

namespace gfx {

// Installed before SDL starts, which hands on the errors it does not expect itself: an
// error about a window that is already gone is dropped, any other goes to the handler
// that was there before (Xlib's own prints it and ends the program). Nothing happens
// where Xlib is not installed: SDL cannot show an X11 window there either.
void install_x_error_handler();

// The handler itself, for the tests.
int on_x_error(Display* display, XErrorEvent* error);

}  // namespace gfx
