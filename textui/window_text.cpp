// Drawing inside windows: frame with title and footer, texts with control codes, scrolling.
#include <cstdio>

#include "pc/bios.h"
#include "textui/screen.h"
#include "textui/textui_state.h"
#include "textui/window_internal.h"

using textui::inner_left;
using textui::inner_top;
using textui::PointerHidden;

namespace textui {

namespace {

constexpr uint8_t FRAME_CHARS[4][6] = {
    {0xB3, 0xCD, 0xD5, 0xB8, 0xD4, 0xBE},
    {0xBA, 0xCD, 0xC9, 0xBB, 0xC8, 0xBC},
    {0xB3, 0xC4, 0xDA, 0xBF, 0xC0, 0xD9},
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20},
};

}  // namespace

const uint8_t* frame_chars(int style) {
  // A style is its table row plus one; a style outside the range gets the blank row, so the index
  // stays inside the table.
  return FRAME_CHARS[(style >= FRAME_SINGLE_SIDES && style <= FRAME_BLANK) ? style - 1 : FRAME_BLANK - 1];
}

uint8_t frame_attr(const TextWindow* w) {
  uint8_t fa = w->frameAttr;
  // On a monochrome screen 0x1F becomes 0x7F, while 0x0F has no background and stays.
  if (g_tui.screen.monochrome && (fa & 0x70) != 0) fa |= 0x70;
  return fa;
}

int win_write_col(TextWindow* w, const char* text, uint8_t attr) {
  scr_cursor_shape(CURSOR_AGAIN, CURSOR_REMEMBERED);
  PointerHidden hidden;
  int col = w->curCol;
  uint8_t current = attr;
  for (const char* p = text; *p; ++p) {
    const uint8_t b = static_cast<uint8_t>(*p);
    switch (b) {
      case 1:
        if (!p[1]) return col;  // a switch without its attribute ends the text
        current = static_cast<uint8_t>(*++p);
        break;
      case 2: current = attr; break;
      case 7: bios::video_write_stdout_char(7); break;
      case 8:
        if (col > 0) --col;
        break;
      case 9:
        do {
          if (col < w->innerWidth) win_put_char(w, w->curRow, col, ' ', current);
          ++col;
        } while (col % 8 != 0);
        break;
      case 10:
        col = 0;
        if (w->curRow == w->innerHeight - 1)
          win_scroll_up(w, 1);
        else
          ++w->curRow;
        scr_set_cursor(inner_top(w) + w->curRow, inner_left(w));
        break;
      case 13: col = 0; break;
      default:
        if (col < w->innerWidth) win_put_char(w, w->curRow, col, b, current);
        ++col;
        break;
    }
  }
  return col;
}

}  // namespace textui

void win_write(TextWindow* w, const char* text, uint8_t attr) {
  // The result can lie past the edge: 80 characters from column 0 in 78 columns give 80, and
  // win_goto puts the cursor in column 77.
  const int col = textui::win_write_col(w, text, attr);
  win_goto(w, w->curRow, col);
}

// Counts bytes, leaving out both attribute codes and the byte after TEXT_SET_ATTR. Other control
// characters, such as a tab, count as one.
uint16_t visible_length(const char* text) {
  uint16_t n = 0;
  for (const char* p = text; *p; ++p) {
    if (*p == TEXT_SET_ATTR) {
      if (!*++p) break;
    } else if (*p != TEXT_RESET_ATTR) {
      ++n;
    }
  }
  return n;
}

void win_draw_frame(TextWindow* w) {
  PointerHidden hidden;
  const uint8_t fa = textui::frame_attr(w);
  // win_write_at moves the screen cursor and the window's; the first is put back from here, the
  // second by the copy in saved.
  const uint16_t cursor = scr_get_cursor();
  int titleStart = 0, titleEnd = 0, footerStart = 0, footerEnd = 0;
  {
    // Title and footer go on the frame rows: the window is treated as unframed meanwhile.
    const TextWindow saved = *w;
    w->frameStyle = FRAME_NONE;
    w->innerHeight = w->height;
    w->innerWidth = w->width;
    // Title and footer attributes without a background take the frame's through win_put_char.
    w->attr = fa;
    if (w->title) {
      const int len = visible_length(w->title);
      if (len != 0) {
        // Centred: 5 characters in width 20 start in column 8. A title too long for that starts in
        // column 0.
        titleStart = (w->width - 1 > len) ? (w->width - len + 1) / 2 : 0;
        titleEnd = titleStart + len;
        win_write_at(w, 0, titleStart, w->title, w->titleAttr);
      }
    }
    if (w->footer) {
      const int len = visible_length(w->footer);
      if (len != 0) {
        // Set to the right: 5 characters in width 20 take columns 14 to 18, next to the corner in
        // 19.
        footerStart = (w->width - 2 > len) ? w->width - len - 1 : 0;
        footerEnd = footerStart + len;
        win_write_at(w, w->height - 1, footerStart, w->footer, w->footerAttr);
      }
    }
    *w = saved;
  }
  scr_set_cursor(cursor >> 8, cursor & 0xFF);
  if (w->frameStyle == FRAME_NONE) return;
  const uint8_t* ch = textui::frame_chars(w->frameStyle);
  for (int r = w->top + 1; r < w->bottom; ++r) {
    scr_put_cell(ch[0], fa, r, w->left);
    scr_put_cell(ch[0], fa, r, w->right);
  }
  // Outer columns covered by the title or footer keep their text.
  auto line = [&](int row, int start, int end) {
    // With no title or footer, start and end are both 0 and the whole line is drawn.
    for (int c = 1; c < w->width - 1; ++c)
      if (c < start || c >= end) scr_put_cell(ch[1], fa, row, w->left + c);
  };
  line(w->top, titleStart, titleEnd);
  line(w->bottom, footerStart, footerEnd);
  // Corners come last, over the first cell of a title that starts in column 0.
  scr_put_cell(ch[2], fa, w->top, w->left);
  scr_put_cell(ch[3], fa, w->top, w->right);
  scr_put_cell(ch[4], fa, w->bottom, w->left);
  scr_put_cell(ch[5], fa, w->bottom, w->right);
}

namespace {

void scroll(TextWindow* w, bool up, int n) {
  const int top = inner_top(w), left = inner_left(w);
  if (!textui::cell_on_screen(top, left) || w->innerHeight <= 0 || w->innerWidth <= 0) return;
  int bottom = top + w->innerHeight - 1, right = left + w->innerWidth - 1;
  if (bottom > g_tui.screen.lastRow) bottom = g_tui.screen.lastRow;
  if (right > g_tui.screen.lastColumn) right = g_tui.screen.lastColumn;
  PointerHidden hidden;
  bios::video_scroll(up, static_cast<uint8_t>(n), scr_mono_attr(w->attr), static_cast<uint8_t>(top),
                     static_cast<uint8_t>(left), static_cast<uint8_t>(bottom), static_cast<uint8_t>(right));
}

}  // namespace

void win_scroll_up(TextWindow* w, int n) { scroll(w, true, n); }
void win_scroll_down(TextWindow* w, int n) { scroll(w, false, n); }

void win_shift_row(TextWindow* w, int row, int n) {
  if (static_cast<unsigned>(row) >= static_cast<unsigned>(w->innerHeight)) return;
  const int absRow = inner_top(w) + row;
  const int left = inner_left(w);
  if (static_cast<unsigned>(absRow) > g_tui.screen.lastRow) return;
  if (static_cast<unsigned>(left) > g_tui.screen.lastColumn) return;
  int right = left + w->innerWidth - 1;
  if (right > g_tui.screen.lastColumn) right = g_tui.screen.lastColumn;
  const int width = right - left + 1;
  if (width <= 0) return;
  PointerHidden hidden;
  const uint16_t blank = static_cast<uint16_t>(scr_mono_attr(w->attr) << 8 | ' ');
  const int shift = n < 0 ? -n : n;
  if (n == 0 || shift >= width) {
    for (int c = left; c <= right; ++c) textui::vram_write(absRow, c, blank);
  } else if (n < 0) {
    for (int c = left; c + shift <= right; ++c) textui::vram_write(absRow, c, textui::vram_read(absRow, c + shift));
    for (int c = right - shift + 1; c <= right; ++c) textui::vram_write(absRow, c, blank);
  } else {
    for (int c = right; c - shift >= left; --c) textui::vram_write(absRow, c, textui::vram_read(absRow, c - shift));
    for (int c = left; c < left + shift; ++c) textui::vram_write(absRow, c, blank);
  }
}
