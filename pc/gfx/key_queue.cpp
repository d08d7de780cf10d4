// The window's keyboard as the DOS console reads it: a character, or 0 and the scan code.
#include "pc/gfx/gfx_state.h"

namespace gfx {

namespace {

constexpr int WAIT_SLICE_MS = 100;

uint16_t pop_word() {
  uint16_t w = g_gfx.keys[g_gfx.keyHead];
  g_gfx.keyHead = (g_gfx.keyHead + 1) % KEY_QUEUE_SIZE;
  g_gfx.keyCount--;
  return w;
}

}  // namespace

bool gfx_queue_key(uint16_t word) {
  if (g_gfx.keyCount == KEY_QUEUE_SIZE) return false;  // full, as the BIOS buffer: the key is lost
  g_gfx.keys[(g_gfx.keyHead + g_gfx.keyCount) % KEY_QUEUE_SIZE] = word;
  g_gfx.keyCount++;
  return true;
}

bool gfx_key_ready() {
  if (g_gfx.pendingScan >= 0) return true;
  if (g_gfx.keyCount == 0) window_pump(0);
  return g_gfx.keyCount > 0;
}

uint8_t gfx_read_key() {
  if (g_gfx.pendingScan >= 0) {
    auto scan = uint8_t(g_gfx.pendingScan);
    g_gfx.pendingScan = -1;
    return scan;
  }
  while (g_gfx.keyCount == 0) {
    if (!gfx_has_window()) return CHAR_ESC;
    window_pump(WAIT_SLICE_MS);
  }
  uint16_t w = pop_word();
  auto ch = uint8_t(w);
  if (ch == 0 || ch == 0xE0) g_gfx.pendingScan = w >> 8;
  return ch;
}

}  // namespace gfx
