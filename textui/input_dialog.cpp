// A titled one-field dialog centred on the screen.
#include "textui/input_dialog.h"

#include <algorithm>

#include "pc/cp866.h"
#include "textui/input.h"
#include "textui/line_edit.h"
#include "textui/screen.h"
#include "textui/textui_state.h"

int input_dialog(char* buffer, int size, const char* initial, const char* title) {
  scr_init();
  const int columns = g_tui.screen.columns;
  int w = (title ? visible_length(title) : 0) + 4;
  // On 80 columns the limit is 53. A longer title may widen the window up to the screen; otherwise
  // the width follows size but stops at 53, so a short title with size 40 gives 40.
  const int limit = (2 * columns) / 3;
  if (w > limit)
    w = std::min(w, columns);
  else
    w = std::min(std::max(w, size), limit);
  w = std::max(w, 33);
  TextWindow win;
  if (win_init(&win, {.wantSave = true,
                      .height = 3,
                      .width = w,
                      .attr = 0x70,
                      .frameStyle = FRAME_SINGLE_SIDES,
                      .frameAttr = 0x70,
                      .title = title,
                      .titleAttr = 0x01,
                      .footer = "<Enter - ввод, Esc - выход>"_cp,
                      .footerAttr = 0x78}) != 0)
    return RESULT_NO_WINDOW;
  win_open(&win, g_tui.screen.rows / 2 - 1, (columns - w) / 2);
  int result;
  for (;;) {
    // Exit characters: the byte 1 (clicks inside are swallowed), then Esc.
    result = line_edit(&win, 0, 1, w - 3, buffer, size, 0x0D, 0x70, initial, "\x01\x1B", nullptr, EDIT_ATTR_AUTO);
    // The editor leaves an outside click pending, so it can be tested again here, and KEEP leaves
    // it for the caller. Any other click is dropped and editing starts over from initial.
    if (result != RESULT_CLICK_OUTSIDE || mouse_hit(HIT_POLL_KEEP, &win, nullptr, 0) == HIT_OUTSIDE) break;
    mouse_control(MOUSE_FORGET_CLICK);
  }
  win_close(&win);
  return result;
}
