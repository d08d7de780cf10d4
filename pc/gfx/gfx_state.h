// Everything the graphics screen keeps, in one place, with a reset for tests.
#pragma once

#include <cstdint>

#include "pc/gfx.h"

namespace gfx {

struct Viewport {
  int left = 0, top = 0, right = WIDTH - 1, bottom = HEIGHT - 1;
  bool clip = true;
};

constexpr int KEY_QUEUE_SIZE = 64;

struct GfxState {
  uint8_t pixels[HEIGHT][WIDTH] = {};
  bool dirty = true;  // drawn since the last present
  uint8_t colour = WHITE;
  uint8_t fillColour = BLACK;
  WriteMode writeMode = COPY_PUT;
  int penX = 0, penY = 0;
  Viewport view;
  HorizJustify hJustify = LEFT_TEXT;
  VertJustify vJustify = TOP_TEXT;
  Direction direction = HORIZ_DIR;
  int textSize = 1;
  // Keyboard: BIOS key words in arrival order, and the scan code still owed after a 0 byte.
  uint16_t keys[KEY_QUEUE_SIZE] = {};
  int keyHead = 0, keyCount = 0;
  int pendingScan = -1;
};

extern GfxState g_gfx;

// Clears the screen and the drawing state (the window, if any, stays).
void gfx_reset();

// Pixel write at absolute screen coordinates, inside the screen and the viewport clip.
inline void plot_abs(int x, int y, uint8_t c) {
  const Viewport& v = g_gfx.view;
  if (x < 0 || y < 0 || x >= WIDTH || y >= HEIGHT) return;
  if (v.clip && (x < v.left || x > v.right || y < v.top || y > v.bottom)) return;
  g_gfx.pixels[y][x] = c;
}

}  // namespace gfx

namespace gfx {
// Moves pending window events into the key queue; waits up to waitMs for one when the
// queue is empty (0: no wait). Presents the screen first. No-op without a window.
void window_pump(int waitMs);
}  // namespace gfx
