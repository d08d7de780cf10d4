#include "pc/gfx/x_errors.h"

namespace gfx {

namespace {

XErrorHandler g_previous = nullptr;

}  // namespace

// SDL wakes its own event wait with a message it sends to the window over a second
// connection; under load the server can take that message only after the window is
// destroyed on the first one, and answers BadWindow while the program ends.
int on_x_error(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow) return 0;
  return g_previous ? g_previous(display, error) : 0;
}

void install_x_error_handler() {
  XErrorHandler current = XSetErrorHandler(on_x_error);
  if (current != on_x_error) g_previous = current;
}

}  // namespace gfx
