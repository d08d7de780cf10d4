#include "pc/term/display_buffer.h"

#include <cstring>

#include "pc/cp866.h"

namespace pc::term {
namespace {

void append_cup(int row, int col, std::string* out) {
  *out += "\x1b[";
  *out += std::to_string(row + 1);
  *out += ';';
  *out += std::to_string(col + 1);
  *out += 'H';
}

// DECSCUSR: 1 blinking block, 3 blinking underline, as a PC cursor blinks.
const char* shape_sequence(CursorShape s) { return s == CursorShape::Block ? "\x1b[1 q" : "\x1b[3 q"; }

}  // namespace

void append_glyph(uint8_t ch, std::string* out) { cp866::append_utf8(*out, cp866::glyph_unicode(ch)); }

void render_frame(ShownScreen& shown, const uint16_t* cells, int rows, int columns, const CursorView& cursor,
                  const TermStyle& style, std::string* out) {
  const size_t count = static_cast<size_t>(rows * columns);
  const bool full = !shown.valid || shown.rows != rows || shown.columns != columns || !(shown.style == style);
  // The common case while a program idles: nothing changed since the last frame.
  if (!full && shown.cursorKnown && shown.cursor == cursor &&
      std::memcmp(shown.cells.data(), cells, count * sizeof(uint16_t)) == 0)
    return;
  std::string body;
  if (full) {
    body += "\x1b[0m\x1b[H\x1b[2J";
    shown.cells.assign(count, 0);
    shown.rows = rows;
    shown.columns = columns;
    shown.style = style;
    shown.valid = true;
    shown.cursorKnown = false;
  }
  int termRow = -1, termCol = -1;  // where the terminal's cursor is after our writes
  bool penKnown = false;
  Pen pen;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const size_t i = static_cast<size_t>(r * columns + c);
      if (!full && shown.cells[i] == cells[i]) continue;
      if (termRow != r || termCol != c) append_cup(r, c, &body);
      const Pen p = pen_of(static_cast<uint8_t>(cells[i] >> 8), style);
      if (!penKnown || !(p == pen)) {
        append_sgr(p, style.truecolor, &body);
        pen = p;
        penKnown = true;
      }
      append_glyph(static_cast<uint8_t>(cells[i]), &body);
      shown.cells[i] = cells[i];
      termRow = r;
      termCol = c + 1 < columns ? c + 1 : -1;  // past the last column the position is unsure
    }
  }
  const bool hidden = cursor.shape == CursorShape::Hidden || cursor.row >= rows || cursor.col >= columns;
  // Known to be off in the terminal; after a full redraw its state is unknown.
  bool offNow = shown.cursorKnown &&
                (shown.cursor.shape == CursorShape::Hidden || shown.cursor.row >= rows || shown.cursor.col >= columns);
  if (body.empty() && shown.cursorKnown && shown.cursor == cursor) return;
  // Keep the cursor out of sight while cells change under it.
  if (!body.empty() && !offNow) {
    *out += "\x1b[?25l";
    offNow = true;
  }
  *out += body;
  if (penKnown) *out += "\x1b[0m";
  if (hidden) {
    if (!offNow) *out += "\x1b[?25l";
  } else {
    if (!shown.cursorKnown || shown.cursor.shape != cursor.shape) *out += shape_sequence(cursor.shape);
    if (termRow != cursor.row || termCol != cursor.col) append_cup(cursor.row, cursor.col, out);
    if (offNow || !shown.cursorKnown) *out += "\x1b[?25h";
  }
  shown.cursor = cursor;
  shown.cursorKnown = true;
}

}  // namespace pc::term
