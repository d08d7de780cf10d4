// Pixels, lines, viewport and clearing on the static framebuffer.
#include <cstdlib>
#include <cstring>

#include "pc/gfx/gfx_state.h"

namespace gfx {

GfxState g_gfx;

namespace {

constexpr Rgb PALETTE[16] = {{0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
                             {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
                             {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
                             {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};

// Unlike plot_abs it honours the write mode, so line draws through it. XOR_PUT with colour 15
// turns a pixel of 5 into 10, and a second pass turns it back into 5.
void line_pixel(int x, int y) {
  const Viewport& v = g_gfx.view;
  int ax = x + v.left, ay = y + v.top;
  // Needed even with clipping off, when a viewport may reach past the framebuffer and nothing else
  // bounds the index.
  if (ax < 0 || ay < 0 || ax >= WIDTH || ay >= HEIGHT) return;
  if (v.clip && (ax < v.left || ax > v.right || ay < v.top || ay > v.bottom)) return;
  uint8_t& p = g_gfx.pixels[ay][ax];
  p = g_gfx.writeMode == XOR_PUT ? uint8_t((p ^ g_gfx.colour) & 15) : g_gfx.colour;
}

}  // namespace

const Rgb& palette_rgb(uint8_t colour) { return PALETTE[colour & 15]; }

void gfx_reset() {
  std::memset(g_gfx.pixels, 0, sizeof g_gfx.pixels);
  g_gfx.dirty = true;
  g_gfx.colour = WHITE;
  g_gfx.fillColour = BLACK;
  g_gfx.writeMode = COPY_PUT;
  g_gfx.penX = g_gfx.penY = 0;
  g_gfx.view = Viewport{};
  g_gfx.hJustify = LEFT_TEXT;
  g_gfx.vJustify = TOP_TEXT;
  g_gfx.direction = HORIZ_DIR;
  g_gfx.textSize = 1;
  // Old words stay in the array; a count of 0 is enough to forget them.
  g_gfx.keyHead = g_gfx.keyCount = 0;
  // -1 means no scan code is owed; 0 would count as one, since gfx_read_key tests for >= 0.
  g_gfx.pendingScan = -1;
}

const uint8_t* gfx_pixels() { return &g_gfx.pixels[0][0]; }

void set_color(uint8_t colour) { g_gfx.colour = colour & 15; }
void set_write_mode(WriteMode mode) { g_gfx.writeMode = mode; }
void set_fill_color(uint8_t colour) { g_gfx.fillColour = colour & 15; }

void set_viewport(int left, int top, int right, int bottom, bool clip) {
  g_gfx.view = Viewport{left, top, right, bottom, clip};
  g_gfx.penX = g_gfx.penY = 0;
}

void clear_viewport() {
  const Viewport& v = g_gfx.view;
  // Clears the whole rectangle whatever the clip flag says, testing each pixel against the screen
  // because the viewport may lie partly outside it.
  for (int y = v.top; y <= v.bottom; ++y)
    for (int x = v.left; x <= v.right; ++x)
      if (x >= 0 && y >= 0 && x < WIDTH && y < HEIGHT) g_gfx.pixels[y][x] = BLACK;
  g_gfx.penX = g_gfx.penY = 0;
  g_gfx.dirty = true;
}

void clear_device() {
  std::memset(g_gfx.pixels, 0, sizeof g_gfx.pixels);
  g_gfx.view = Viewport{};
  g_gfx.penX = g_gfx.penY = 0;
  g_gfx.dirty = true;
}

void put_pixel(int x, int y, uint8_t colour) {
  plot_abs(x + g_gfx.view.left, y + g_gfx.view.top, colour & 15);
  g_gfx.dirty = true;
}

uint8_t get_pixel(int x, int y) {
  x += g_gfx.view.left;
  y += g_gfx.view.top;
  if (x < 0 || y < 0 || x >= WIDTH || y >= HEIGHT) return BLACK;
  return g_gfx.pixels[y][x];
}

// Bresenham, both ends included; each pixel once, so XOR lines undo themselves.
void line(int x1, int y1, int x2, int y2) {
  int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  // dy is kept negative, so err balances both axes in one sum. From (0, 0) to (3, 1) err starts at
  // 2 and the pixels are (0, 0), (1, 0), (2, 1) and (3, 1).
  int err = dx + dy;
  for (;;) {
    line_pixel(x1, y1);
    if (x1 == x2 && y1 == y2) break;
    // Taken once before either step, so both tests judge the same error and a diagonal move can
    // step x and y together.
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
  g_gfx.dirty = true;
}

void move_to(int x, int y) {
  g_gfx.penX = x;
  g_gfx.penY = y;
}

void line_to(int x, int y) {
  line(g_gfx.penX, g_gfx.penY, x, y);
  move_to(x, y);
}

int get_x() { return g_gfx.penX; }
int get_y() { return g_gfx.penY; }

}  // namespace gfx
