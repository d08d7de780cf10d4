// X errors: one about a window that is gone is dropped, the others reach the handler
// that was installed before (Xlib's own ends the program).
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include "pc/gfx/x_errors.h"

namespace {

int g_passedOn = 0;
int earlier_handler(Display*, XErrorEvent*) {
  ++g_passedOn;
  return 0;
}

TEST(XErrors, AWindowThatIsGoneIsDroppedEverythingElseGoesOn) {
  XSetErrorHandler(earlier_handler);
  gfx::install_x_error_handler();
  gfx::install_x_error_handler();  // twice, as a second window does: still the earlier one behind it
  XErrorHandler installed = XSetErrorHandler(nullptr);
  EXPECT_EQ(installed, &gfx::on_x_error);

  struct Case {
    unsigned char code, request;
    int passedOn;
  };
  const Case cases[] = {
      {BadWindow, X_SendEvent, 0},  // the wake-up for a window just destroyed
      {BadWindow, X_GetWindowAttributes, 0}, {BadAccess, X_ChangeWindowAttributes, 1},
      {BadAlloc, X_CreatePixmap, 1},         {BadMatch, X_SetInputFocus, 1},
  };
  for (const Case& c : cases) {
    g_passedOn = 0;
    XErrorEvent e{};
    e.type = 0;
    e.error_code = c.code;
    e.request_code = c.request;
    installed(nullptr, &e);
    EXPECT_EQ(g_passedOn, c.passedOn) << "error " << int(c.code) << " of request " << int(c.request);
  }
}

}  // namespace
