// Text in the 8 x 8 font: normal or double size, horizontal or reading upward, justified.
#include <cstring>

#include "pc/font8x8.h"
#include "pc/gfx/gfx_state.h"

namespace gfx {

namespace {

// One glyph with its top-left cell corner at (x, y) in absolute coordinates.
void glyph(int x, int y, uint8_t ch) {
  const uint8_t* font = pc::font8x8();
  if (!font) return;
  const uint8_t* rows = font + ch * 8;
  int s = g_gfx.textSize;
  bool vertical = g_gfx.direction == VERT_DIR;
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      if (!(rows[r] & (0x80 >> c))) continue;
      // Upward text: the glyph turned a quarter to the left, its top towards x.
      int gx = vertical ? r : c;
      int gy = vertical ? 7 - c : r;
      for (int dy = 0; dy < s; ++dy)
        for (int dx = 0; dx < s; ++dx) plot_abs(x + gx * s + dx, y + gy * s + dy, g_gfx.colour);
    }
  }
}

}  // namespace

void set_text_justify(HorizJustify h, VertJustify v) {
  g_gfx.hJustify = h;
  g_gfx.vJustify = v;
}

void set_text_style(Direction direction, int size) {
  g_gfx.direction = direction;
  g_gfx.textSize = size < 1 ? 1 : size > 10 ? 10 : size;
}

int text_width(const char* text) { return int(std::strlen(text)) * 8 * g_gfx.textSize; }
int text_height(const char*) { return 8 * g_gfx.textSize; }

void out_text_xy(int x, int y, const char* text) {
  int len = text_width(text), cell = 8 * g_gfx.textSize;
  x += g_gfx.view.left;
  y += g_gfx.view.top;
  if (g_gfx.direction == HORIZ_DIR) {
    int left = g_gfx.hJustify == LEFT_TEXT ? x : g_gfx.hJustify == CENTER_TEXT ? x - len / 2 : x - len + 1;
    int top = g_gfx.vJustify == TOP_TEXT ? y : g_gfx.vJustify == VCENTER_TEXT ? y - cell / 2 : y - cell;
    for (const char* p = text; *p; ++p, left += cell) glyph(left, top, uint8_t(*p));
  } else {
    // The line of text runs up the screen; x places its cells, y its length.
    int right = g_gfx.hJustify == LEFT_TEXT ? x : g_gfx.hJustify == CENTER_TEXT ? x + cell / 2 : x + cell;
    int bottom = g_gfx.vJustify == BOTTOM_TEXT ? y : g_gfx.vJustify == VCENTER_TEXT ? y + len / 2 : y + len;
    int left = right - cell + 1;
    for (const char* p = text; *p; ++p, bottom -= cell) glyph(left, bottom - cell, uint8_t(*p));
  }
  g_gfx.dirty = true;
}

}  // namespace gfx
