// Text screen and overlapping windows that save what they cover.
#pragma once

#include <cstdint>

// Screen geometry and adapter, filled by scr_init.
struct ScreenInfo {
  uint16_t videoSegment = 0xB800;
  uint16_t pageOffset = 0;
  uint16_t rows = 25;
  uint16_t columns = 80;
  uint16_t lastRow = 24;
  uint16_t lastColumn = 79;
  uint16_t bytesPerRow = 160;
  bool monochrome = false;
  uint8_t adapterClass = 0;  // 2 VGA, 1 EGA, 0 CGA, FFh none
  int currentCell = 0;       // index of the cell last addressed
  int16_t cursorMode = 0;    // remembered cursor mode
  int16_t shownMode = 0;     // mode the cursor has now, temporary ones included
};

// Frame styles of win_init; frame_chars gives their characters.
constexpr int FRAME_NONE = 0;
constexpr int FRAME_SINGLE_SIDES = 1;  // single sides, double top and bottom: │ ═ ╒ ╕ ╘ ╛
constexpr int FRAME_DOUBLE = 2;        // ║ ═ ╔ ╗ ╚ ╝
constexpr int FRAME_SINGLE = 3;        // │ ─ ┌ ┐ └ ┘
constexpr int FRAME_BLANK = 4;         // a border of blanks

struct TextWindow {
  int top = 0, left = 0, bottom = 0, right = 0;
  int height = 0, width = 0;
  int curRow = 0, curCol = 0;
  int innerHeight = 0, innerWidth = 0;
  uint8_t attr = 0;
  uint8_t* saveBuf = nullptr;  // height*width*2 + 2 bytes, or null
  const char* title = nullptr;
  uint8_t titleAttr = 0;
  const char* footer = nullptr;  // list_arrows writes into it: point it at a writable buffer then
  uint8_t footerAttr = 0;
  uint16_t frameStyle = FRAME_NONE;
  uint8_t frameAttr = 0;
  uint16_t shown = 0;
};

// Text control codes inside texts written with win_write.
constexpr char TEXT_SET_ATTR = '\x01';  // next byte is the attribute
constexpr char TEXT_RESET_ATTR = '\x02';

void scr_init();
void scr_put_cell(uint8_t ch, uint8_t attr, int row, int col);
uint16_t scr_read_cell(int row, int col);
void scr_set_cursor(int row, int col);
uint16_t scr_get_cursor();
// scr_cursor_shape modes (below 0 hides, 0 and 1 underline, 2 and above a block), and
// whether the mode is remembered: a remembered CURSOR_AGAIN applies the remembered mode.
constexpr int CURSOR_HIDDEN = -1;
constexpr int CURSOR_AGAIN = 0;
constexpr int CURSOR_UNDERLINE = 1;
constexpr int CURSOR_BLOCK = 2;
constexpr int CURSOR_REMEMBERED = 0;
constexpr int CURSOR_TEMPORARY = 1;

void scr_cursor_shape(int mode, int temporary);
void scr_set_blink(int flag);
uint8_t scr_mono_attr(uint8_t attr);  // the monochrome attribute rule

// What win_init makes of a window; a caller names what it sets ({.height = 3, ...}) and
// leaves the rest: no save buffer, no frame, no title or footer.
struct WindowSetup {
  bool wantSave = false;  // the window gives back what it covers
  int height = 0, width = 0;
  uint8_t attr = 0;
  int frameStyle = FRAME_NONE;
  uint8_t frameAttr = 0;
  const char* title = nullptr;
  uint8_t titleAttr = 0;
  const char* footer = nullptr;
  uint8_t footerAttr = 0;
};

int win_init(TextWindow* w, const WindowSetup& setup);
void win_open(TextWindow* w, int row, int col);
void win_hide(TextWindow* w);
void win_move(TextWindow* w, int row, int col);
void win_show(TextWindow* w);
void win_close(TextWindow* w);
void win_draw_frame(TextWindow* w);
void win_goto(TextWindow* w, int row, int col);
void win_write(TextWindow* w, const char* text, uint8_t attr);
void win_write_at(TextWindow* w, int row, int col, const char* text, uint8_t attr);
void win_put_char(TextWindow* w, int row, int col, uint8_t ch, uint8_t attr);
uint16_t win_read_cell(TextWindow* w, int row, int col);
void win_highlight_row(TextWindow* w, int row, uint8_t attr, uint8_t* saved);
void win_restore_row(TextWindow* w, int row, const uint8_t* attrs, uint8_t* saved);
void win_scroll_up(TextWindow* w, int n);
void win_scroll_down(TextWindow* w, int n);
void win_shift_row(TextWindow* w, int row, int n);
uint16_t visible_length(const char* text);
