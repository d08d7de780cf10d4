// Exit-key lists of the dialogs, and the waits for a key or a click.
#pragma once

#include <cstdint>

#include "textui/input.h"

namespace textui {

// Index of ch in the NUL-terminated list, or -1. With skipOnes the bytes 1 are not counted.
int exit_char_index(const char* list, uint8_t ch, bool skipOnes = false);
// Index of the scan code in the list, or -1.
int exit_scan_index(const char* list, uint8_t scan);

// What ended a wait: a key still in the buffer (key != 0), or the mouse_hit result.
struct InputEvent {
  uint16_t key = 0;
  int hit = HIT_NO_CLICK;
};
// Alternates kbd_peek and mouse_hit(HIT_POLL_KEEP) on w until a key waits or a click is there.
InputEvent wait_input(TextWindow* w, const Hotspot* hotspots, int count);

// What ended a pager's wait: a key (still in the buffer), a click that pages, or a click
// that ends the pager.
enum class PageWait { Key, Click, Outside };
struct PageInput {
  PageWait what = PageWait::Key;
  uint16_t key = 0;  // the waiting key; for a click, PgUp or PgDn
};
// The wait of the viewers that page without a selection. frame is a framed window around w
// (or null): a click on its frame ends the pager, as one outside w or on w's frame does. A
// click inside w is taken and pages: up in the upper half of w, down in the lower half.
PageInput wait_page_input(TextWindow* w, TextWindow* frame);

inline uint8_t key_char(uint16_t key) { return static_cast<uint8_t>(key & 0xFF); }
inline uint8_t key_scan(uint16_t key) { return static_cast<uint8_t>(key >> 8); }

}  // namespace textui
