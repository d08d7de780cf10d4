// F1 help: the current screen's help page in a green window sized to the text.
#include "textui/help_window.h"

#include <algorithm>
#include <cstring>

#include "pc/cp866.h"
#include "textui/help_source.h"
#include "textui/input.h"
#include "textui/screen.h"
#include "textui/text_view.h"
#include "textui/textui_state.h"

namespace {

// The full footer names the scroll keys; the short one is its tail from the '<'.
const char* const FOOTER_FULL = " \x1B,\x18,\x19,\x1A,PgUp,PgDn < Enter, Esc - возврат >"_cp;

constexpr uint8_t ATTR_HELP = 0x2F, ATTR_FRAME = 0x20;
constexpr int NARROW_LINE = 44, RAISED_LINE = 46;

}  // namespace

void help_install() { g_tui.kbd.helpHook = help_window; }

void help_set_page(const char* text) { g_tui.helpText = text; }

void help_window() {
  if (g_tui.helpOpen || !g_tui.helpText) return;
  if (!g_tui.helpTitle) g_tui.helpTitle = " СПРАВКА "_cp;
  scr_init();
  int lines = 0, longest = 0, run = 0;
  for (const char* p = g_tui.helpText; *p; ++p) {
    if (*p == '\n') {
      ++lines;
      longest = std::max(longest, run);
      run = 0;
    } else {
      ++run;
    }
  }
  const int rows = g_tui.screen.rows, columns = g_tui.screen.columns;
  const int width = std::min((longest < NARROW_LINE ? RAISED_LINE : longest) + 4, columns);
  int height = lines + 3;
  const char* footer = strchr(FOOTER_FULL, '<');
  if (height > rows - 2) {
    height = rows - 2;
    footer = FOOTER_FULL;
  }
  TextWindow outer, inner;
  if (win_init(&outer, {.wantSave = true,
                        .height = height,
                        .width = width,
                        .attr = ATTR_HELP,
                        .frameStyle = FRAME_SINGLE_SIDES,
                        .frameAttr = ATTR_FRAME,
                        .title = g_tui.helpTitle,
                        .titleAttr = ATTR_HELP,
                        .footer = footer,
                        .footerAttr = ATTR_FRAME}) != 0)
    return;
  g_tui.helpOpen = 1;
  // The dialog underneath goes on waiting as it was: its cursor comes back with its screen.
  const int16_t cursorShape = g_tui.screen.shownMode;
  win_open(&outer, (rows - height) / 2, (columns - width) / 2);
  win_init(&inner, {.height = height - 2, .width = width - 3, .attr = ATTR_HELP});
  inner.top = outer.top + 1;
  inner.left = outer.left + 2;
  inner.bottom = inner.top + inner.height - 1;
  inner.right = inner.left + inner.width - 1;
  inner.shown = 1;
  help_source_set(g_tui.helpText, outer.innerHeight);
  const int result = text_view(&inner, &outer, ATTR_HELP, LINE_FIRST, help_source, "\x1B\r", "\x3B");
  // The click that closed the help was meant for it, not for the dialog underneath.
  if (result == RESULT_CLICK_OUTSIDE) mouse_control(MOUSE_FORGET_CLICK);
  win_close(&outer);
  scr_cursor_shape(cursorShape, CURSOR_TEMPORARY);
  g_tui.helpOpen = 0;
}
