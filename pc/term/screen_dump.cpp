// What a test reads back from the scripted machine's screen.
#include <cstdio>

#include "pc/cp866.h"
#include "pc/machine.h"
#include "pc/term/video_state.h"

namespace pc::script {

using pc::term::video;

// The cast keeps the low byte of the cell, its character; the attribute is dropped. A row off the
// screen gives an empty string.
std::string row_text(int row) {
  const auto& v = video();
  std::string out;
  if (row < 0 || row >= v.rows) return out;
  for (int c = 0; c < v.columns; ++c)
    cp866::append_utf8(out, cp866::glyph_unicode(static_cast<uint8_t>(v.cells[row * v.columns + c])));
  return out;
}

std::string screen_text() {
  std::string out;
  for (int r = 0; r < video().rows; ++r) out += row_text(r) + "\n";
  return out;
}

// Writes two lines per screen row: the text, then two hex digits of attribute per column, so
// attribute 1Fh reads 1F under its row.
std::string screen_dump() {
  const auto& v = video();
  std::string out;
  char hex[3];
  for (int r = 0; r < v.rows; ++r) {
    out += row_text(r) + "\n";
    for (int c = 0; c < v.columns; ++c) {
      std::snprintf(hex, sizeof hex, "%02X", v.cells[r * v.columns + c] >> 8);
      out += hex;
    }
    out += "\n";
  }
  return out;
}

// Off the screen the result is 0, and so is attr_at's; a caller cannot tell that from a cell that
// holds 0.
uint16_t cell(int row, int col) {
  const auto& v = video();
  if (row < 0 || row >= v.rows || col < 0 || col >= v.columns) return 0;
  return v.cells[row * v.columns + col];
}

uint8_t attr_at(int row, int col) { return static_cast<uint8_t>(cell(row, col) >> 8); }

std::string console_output() { return video().console; }

int bell_count() { return video().bells; }

// Row in the high byte, column in the low: row 2, column 5 gives 0205h.
uint16_t cursor() {
  const auto& v = video();
  return static_cast<uint16_t>(v.cursorRow << 8 | v.cursorCol);
}

bool cursor_visible() {
  const auto& v = video();
  return pc::term::cursor_shape(v.cursorStart, v.cursorEnd) != pc::term::CursorShape::Hidden;
}

}  // namespace pc::script
