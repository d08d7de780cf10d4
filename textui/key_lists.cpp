#include "textui/key_lists.h"

#include "textui/input.h"

namespace textui {

int exit_char_index(const char* list, uint8_t ch, bool skipOnes) {
  if (!list) return -1;
  int i = 0;
  for (const char* p = list; *p; ++p) {
    const uint8_t b = static_cast<uint8_t>(*p);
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

}  // namespace textui
