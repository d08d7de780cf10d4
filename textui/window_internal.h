// Shared by the toolkit's window code: raw video cells, frame characters, pointer hiding.
#pragma once

#include <cstdint>

#include "textui/screen.h"

namespace textui {

inline int inner_top(const TextWindow* w) { return w->top + (w->frameStyle != FRAME_NONE ? 1 : 0); }
inline int inner_left(const TextWindow* w) { return w->left + (w->frameStyle != FRAME_NONE ? 1 : 0); }

// Compared unsigned, so negative coordinates are off the screen too.
bool cell_on_screen(int row, int col);
// Video memory cells as stored (character | attribute << 8), without the monochrome rule.
uint16_t vram_read(int row, int col);
void vram_write(int row, int col, uint16_t cell);

// Six characters per style: vertical, horizontal, top-left, top-right, bottom-left, bottom-right.
const uint8_t* frame_chars(int style);
// The frame attribute as drawn (a background on a monochrome screen becomes reverse video).
uint8_t frame_attr(const TextWindow* w);

// win_write returning the column it ended on, before the cursor is clamped to the window.
int win_write_col(TextWindow* w, const char* text, uint8_t attr);

// Keeps the mouse pointer off the screen while a drawing operation runs (nests).
class PointerHidden {
 public:
  PointerHidden();
  ~PointerHidden();
  PointerHidden(const PointerHidden&) = delete;
  PointerHidden& operator=(const PointerHidden&) = delete;
};

}  // namespace textui
