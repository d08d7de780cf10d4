// INT 10h services and the text video memory.
#include <algorithm>

#include "pc/bios.h"
#include "pc/font8x8.h"
#include "pc/term/machine_backend.h"
#include "pc/term/video_state.h"

namespace bios {

using pc::term::video;

VideoMode video_get_mode() {
  const auto& v = video();
  return VideoMode{static_cast<uint8_t>(v.monochrome ? 7 : 3), static_cast<uint8_t>(v.columns), 0};
}

// A VGA answers the display combination call and the EGA information call and has a
// colour CRT controller; a monochrome adapter (MDA) has none of them.
bool video_vga_present() { return !video().monochrome; }
bool video_ega_info_changed_bl() { return !video().monochrome; }
bool video_crtc_answers() { return !video().monochrome; }

uint8_t video_last_row() { return static_cast<uint8_t>(video().rows - 1); }

const uint8_t* video_font8x8() {
  static const uint8_t BLANK[256 * 8] = {};
  const uint8_t* f = pc::font8x8();
  return f ? f : BLANK;
}

uint16_t video_regen_size() {
  // The BIOS rounds the page size up to a multiple of 256 bytes (80 x 25: 1000h).
  const auto& v = video();
  return static_cast<uint16_t>((v.rows * v.columns * 2 + 0xFF) & ~0xFF);
}

void video_set_cursor(uint8_t row, uint8_t col) {
  auto& v = video();
  v.cursorRow = row;
  v.cursorCol = col;
  ++v.changes;
}

uint16_t video_get_cursor() {
  const auto& v = video();
  return static_cast<uint16_t>(v.cursorRow << 8 | v.cursorCol);
}

void video_set_cursor_lines(uint8_t start, uint8_t end) {
  auto& v = video();
  v.cursorStart = start;
  v.cursorEnd = end;
  ++v.changes;
}

void video_scroll(bool up, uint8_t n, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
  pc::term::video_scroll_cells(video(), up, n, attr, top, left, bottom, right);
}

void video_set_blink(bool blink) {
  auto& v = video();
  v.blink = blink;
  ++v.changes;
}

uint16_t* video_memory() { return video().cells.data(); }
int video_rows() { return video().rows; }
int video_columns() { return video().columns; }

// DOS character output on the text screen goes through the BIOS teletype: it writes
// the character at the cursor (keeping the cell's attribute) and moves on.
void video_write_stdout_char(uint8_t c) {
  auto& v = video();
  v.console += static_cast<char>(c);
  int row = v.cursorRow, col = v.cursorCol;
  switch (c) {
    case 0x07:
      ++v.bells;
      pc::term::backend().bell();
      return;
    case 0x08:
      if (col > 0) --col;
      break;
    case 0x0D: col = 0; break;
    case 0x0A: ++row; break;
    default: {
      if (row < v.rows && col < v.columns) {
        uint16_t& cell = v.cells[static_cast<size_t>(row * v.columns + col)];
        cell = static_cast<uint16_t>((cell & 0xFF00) | c);
      }
      if (++col >= v.columns) {
        col = 0;
        ++row;
      }
    }
  }
  if (row >= v.rows) {
    const uint8_t attr = static_cast<uint8_t>(v.cells[static_cast<size_t>((v.rows - 1) * v.columns)] >> 8);
    pc::term::video_scroll_cells(v, true, 1, attr, 0, 0, v.rows - 1, v.columns - 1);
    row = v.rows - 1;
  }
  v.cursorRow = static_cast<uint8_t>(row);
  v.cursorCol = static_cast<uint8_t>(col);
  ++v.changes;
}

}  // namespace bios
