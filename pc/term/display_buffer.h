// What the terminal shows, and the bytes that bring it up to date with video memory:
// only changed cells are written, with as few cursor moves and colour changes as needed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/term/text_colours.h"
#include "pc/term/video_state.h"

namespace pc::term {

struct CursorView {
  int row = 0, col = 0;
  CursorShape shape = CursorShape::Underline;
  bool operator==(const CursorView&) const = default;
};

struct ShownScreen {
  bool valid = false;  // false: the terminal's picture is unknown, draw everything
  int rows = 0, columns = 0;
  std::vector<uint16_t> cells;
  TermStyle style;
  CursorView cursor;
  bool cursorKnown = false;  // cursor position, shape and visibility as last sent
};

// Appends to out what turns the shown picture into cells (rows x columns) with the
// cursor at its place, and records the result in shown. Appends nothing when nothing changed.
void render_frame(ShownScreen& shown, const uint16_t* cells, int rows, int columns, const CursorView& cursor,
                  const TermStyle& style, std::string* out);

// Appends the UTF-8 form of the screen glyph of a code page 866 byte.
void append_glyph(uint8_t ch, std::string* out);

}  // namespace pc::term
