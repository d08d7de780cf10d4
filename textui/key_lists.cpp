/*
 * Matches keys against exit lists and waits for input by looking at the keyboard first and the
 * mouse second in each pass. Both waits only peek, so the caller has to take the key with kbd_read
 * or the next wait returns at once with the same one. A click that wait_input reports, or that
 * ends a pager, stays pending; a paging click is consumed and turned into a page key.
 */
#include "textui/key_lists.h"

#include "textui/input.h"
#include "textui/screen.h"
#include "textui/textui_state.h"

namespace textui {

int exit_char_index(const char* list, uint8_t ch, bool skipOnes) {
  if (!list) return -1;
  int i = 0;
  for (const char* p = list; *p; ++p) {
    const uint8_t b = static_cast<uint8_t>(*p);
    // In the list "\x01\x1B" Esc therefore has index 0.
    if (skipOnes && b == 1) continue;
    if (b == ch) return i;
    ++i;
  }
  return -1;
}

int exit_scan_index(const char* list, uint8_t scan) {
  if (!list) return -1;
  for (int i = 0; list[i]; ++i)
    if (static_cast<uint8_t>(list[i]) == scan) return i;
  return -1;
}

InputEvent wait_input(TextWindow* w, const Hotspot* hotspots, int count) {
  InputEvent e;
  for (;;) {
    e.key = kbd_peek();
    if (e.key != 0) return e;
    e.hit = mouse_hit(HIT_POLL_KEEP, w, hotspots, count);
    if (e.hit != HIT_NO_CLICK) return e;
  }
}

PageInput wait_page_input(TextWindow* w, TextWindow* frame) {
  PageInput in;
  for (;;) {
    in.key = kbd_peek();
    if (in.key != 0) return in;
    if (frame) {
      const int onFrame = mouse_hit(HIT_POLL_KEEP, frame, nullptr, 0);
      if (onFrame == HIT_NO_CLICK) continue;
      if (onFrame == HIT_FRAME) break;
    }
    // With a frame the mouse was polled just above; testing without another poll makes both tests
    // judge the same click.
    const int hit = mouse_hit(frame ? HIT_TEST_KEEP : HIT_POLL_KEEP, w, nullptr, 0);
    if (hit == HIT_NO_CLICK) continue;
    if (hit == HIT_OUTSIDE || hit == HIT_FRAME) break;
    mouse_control(MOUSE_FORGET_CLICK);
    in.what = PageWait::Click;
    in.key = g_tui.mouse.clickInnerRow < w->height / 2 ? KEY_PGUP : KEY_PGDN;
    return in;
  }
  in.what = PageWait::Outside;
  return in;
}

}  // namespace textui
