#include "pc/gfx/x_errors.h"

#include <dlfcn.h>

namespace gfx {

namespace {

constexpr const char* X11_LIBRARY = "libX11.so.6";

XErrorHandler g_previous = nullptr;

// Xlib is the one SDL shows its X11 windows with: loaded as SDL is, only for a window.
// Without it there is no X11 window whose errors need handling.
decltype(&XSetErrorHandler) x_set_error_handler() {
  static void* const library = dlopen(X11_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (!library) return nullptr;
  return reinterpret_cast<decltype(&XSetErrorHandler)>(dlsym(library, "XSetErrorHandler"));
}

}  // namespace

// SDL wakes its own event wait with a message it sends to the window over a second
// connection; under load the server can take that message only after the window is
// destroyed on the first one, and answers BadWindow while the program ends.
int on_x_error(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow) return 0;
  return g_previous ? g_previous(display, error) : 0;
}

void install_x_error_handler() {
  auto set_handler = x_set_error_handler();
  if (!set_handler) return;
  XErrorHandler current = set_handler(on_x_error);
  if (current != on_x_error) g_previous = current;
}

}  // namespace gfx
