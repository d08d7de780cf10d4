// Overlapping windows: placing, the save-buffer exchange, cursor and single cells.
#include <new>

#include "textui/screen.h"
#include "textui/textui_state.h"
#include "textui/window_internal.h"

using textui::cell_on_screen;
using textui::inner_left;
using textui::inner_top;
using textui::PointerHidden;

namespace {

// Trades every on-screen cell of the outer rectangle with its save-buffer slot (column by
// column, each top to bottom) and the window cursor with the buffer's first two bytes.
// Returns the cursor the buffer held: row << 8 | column.
uint16_t exchange(TextWindow* w) {
  uint8_t* buf = w->saveBuf;
  const uint8_t oldCol = buf[0], oldRow = buf[1];
  // While the window is shown, the buffer holds the screen cursor from before; while it is hidden,
  // the window's own cursor. The exchange swaps these roles.
  buf[0] = static_cast<uint8_t>(w->curCol);
  buf[1] = static_cast<uint8_t>(w->curRow);
  w->curCol = oldCol;
  w->curRow = oldRow;
  uint8_t* slot = buf + 2;
  for (int c = 0; c < w->width; ++c) {
    for (int r = 0; r < w->height; ++r, slot += 2) {
      const int row = w->top + r, col = w->left + c;
      // An off-screen cell is skipped, but its slot is still stepped over, so the later slots keep
      // matching their cells.
      if (!cell_on_screen(row, col)) continue;
      const uint16_t screen = textui::vram_read(row, col);
      textui::vram_write(row, col, static_cast<uint16_t>(slot[1] << 8 | slot[0]));
      slot[0] = static_cast<uint8_t>(screen & 0xFF);
      slot[1] = static_cast<uint8_t>(screen >> 8);
    }
  }
  return static_cast<uint16_t>(oldRow << 8 | oldCol);
}

void place(TextWindow* w, int row, int col) {
  w->top = row;
  w->left = col;
  w->bottom = row + w->height - 1;
  w->right = col + w->width - 1;
}

}  // namespace

int win_init(TextWindow* w, const WindowSetup& setup) {
  const int height = setup.height, width = setup.width;
  const bool framed = setup.frameStyle != FRAME_NONE;
  w->height = height;
  w->width = width;
  w->top = w->left = 0;
  w->bottom = height - 1;
  w->right = width - 1;
  w->curRow = w->curCol = 0;
  w->shown = 0;
  w->innerHeight = framed ? height - 2 : height;
  w->innerWidth = framed ? width - 2 : width;
  w->attr = setup.attr;
  w->title = setup.title;
  w->titleAttr = setup.titleAttr;
  w->footer = setup.footer;
  w->footerAttr = setup.footerAttr;
  w->frameStyle = static_cast<uint16_t>(setup.frameStyle);
  w->frameAttr = setup.frameAttr;
  w->saveBuf = nullptr;
  if (setup.wantSave) {
    const long size = static_cast<long>(height > 0 ? height : 0) * (width > 0 ? width : 0) * 2 + 2;
    w->saveBuf = new (std::nothrow) uint8_t[size]();
    if (!w->saveBuf) return -1;
  }
  return 0;
}

void win_open(TextWindow* w, int row, int col) {
  scr_init();
  // A window still shown first gives back the cells under it at its old place, since the buffer is
  // filled anew below.
  win_hide(w);
  PointerHidden hidden;
  place(w, row, col);
  w->shown = 1;
  uint8_t* slot = w->saveBuf;
  if (slot) {
    const uint16_t cursor = scr_get_cursor();
    slot[0] = static_cast<uint8_t>(cursor & 0xFF);
    slot[1] = static_cast<uint8_t>(cursor >> 8);
    slot += 2;
  }
  for (int c = 0; c < w->width; ++c) {
    for (int r = 0; r < w->height; ++r) {
      const int absRow = w->top + r, absCol = w->left + c;
      const bool on = cell_on_screen(absRow, absCol);
      if (slot) {
        // The cell is read before it is blanked. Off-screen cells are stored as 0 to keep the slot
        // order that exchange expects.
        const uint16_t cell = on ? textui::vram_read(absRow, absCol) : 0;
        slot[0] = static_cast<uint8_t>(cell & 0xFF);
        slot[1] = static_cast<uint8_t>(cell >> 8);
        slot += 2;
      }
      if (on) scr_put_cell(' ', w->attr, absRow, absCol);
    }
  }
  win_draw_frame(w);
  win_goto(w, 0, 0);
}

// exchange leaves the window's picture in the buffer, which is how win_show can bring it back.
// Without a buffer only the flag changes and the picture stays on screen. Overlapping windows have
// to be hidden last shown first, because the stored cells go over whatever is there now.
void win_hide(TextWindow* w) {
  if (!w->shown || !w->saveBuf) {
    w->shown = 0;
    return;
  }
  PointerHidden hidden;
  const uint16_t cursor = exchange(w);
  scr_set_cursor(cursor >> 8, cursor & 0xFF);
  w->shown = 0;
}

void win_move(TextWindow* w, int row, int col) {
  PointerHidden hidden;
  // Hiding comes before place, because exchange finds the old cells through top and left.
  win_hide(w);
  const uint16_t cursor = scr_get_cursor();
  place(w, row, col);
  w->shown = 1;
  if (w->saveBuf) {
    exchange(w);
    // exchange stored what was left in the window's cursor fields; the live cursor, read after
    // hiding, replaces it so that the next hide puts it back.
    w->saveBuf[0] = static_cast<uint8_t>(cursor & 0xFF);
    w->saveBuf[1] = static_cast<uint8_t>(cursor >> 8);
  }
  w->shown = 1;
  win_goto(w, w->curRow, w->curCol);
}

void win_show(TextWindow* w) { win_move(w, w->top, w->left); }

// Hiding needs the buffer, so it comes first; with the pointer cleared, a second call frees
// nothing.
void win_close(TextWindow* w) {
  win_hide(w);
  delete[] w->saveBuf;
  w->saveBuf = nullptr;
}

void win_goto(TextWindow* w, int row, int col) {
  // Coordinates are unsigned words: a negative one is as large as any.
  if (static_cast<unsigned>(row) >= static_cast<unsigned>(w->innerHeight)) row = w->innerHeight - 1;
  if (static_cast<unsigned>(col) >= static_cast<unsigned>(w->innerWidth)) col = w->innerWidth - 1;
  w->curRow = row;
  w->curCol = col;
  scr_set_cursor(inner_top(w) + row, inner_left(w) + col);
}

void win_write_at(TextWindow* w, int row, int col, const char* text, uint8_t attr) {
  win_goto(w, row, col);
  win_write(w, text, attr);
}

void win_put_char(TextWindow* w, int row, int col, uint8_t ch, uint8_t attr) {
  // An attribute without a background takes the window's: 0x0F in a window of 0x17 becomes 0x1F.
  if ((attr & 0x70) == 0) attr = static_cast<uint8_t>((w->attr & 0x70) | attr);
  PointerHidden hidden;
  scr_put_cell(ch, attr, inner_top(w) + row, inner_left(w) + col);
}

uint16_t win_read_cell(TextWindow* w, int row, int col) {
  return scr_read_cell(inner_top(w) + row, inner_left(w) + col);
}

// Writes the attribute as given, without win_put_char's background rule. saved, when given, needs
// room for innerWidth bytes.
void win_highlight_row(TextWindow* w, int row, uint8_t attr, uint8_t* saved) {
  PointerHidden hidden;
  const int r = inner_top(w) + row;
  for (int i = 0; i < w->innerWidth; ++i) {
    const int c = inner_left(w) + i;
    const uint16_t cell = scr_read_cell(r, c);
    if (saved) saved[i] = static_cast<uint8_t>(cell >> 8);
    scr_put_cell(static_cast<uint8_t>(cell & 0xFF), attr, r, c);
  }
  scr_set_cursor(inner_top(w) + w->curRow, inner_left(w) + w->curCol);
}

void win_restore_row(TextWindow* w, int row, const uint8_t* attrs, uint8_t* saved) {
  PointerHidden hidden;
  for (int i = 0; i < w->innerWidth; ++i) {
    const uint16_t cell = win_read_cell(w, row, i);
    // Written before attrs[i] is read, so saved and attrs have to be different arrays.
    if (saved) saved[i] = static_cast<uint8_t>(cell >> 8);
    win_put_char(w, row, i, static_cast<uint8_t>(cell & 0xFF), attrs[i]);
  }
}
