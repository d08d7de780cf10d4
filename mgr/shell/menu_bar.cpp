// The four-item menu bar: no drop-down lists, an item runs as soon as it is chosen.
#include <cstring>

#include "mgr/shell/mgr_state.h"
#include "mgr/shell/shell.h"
#include "pc/cp866.h"

namespace {

// Lays out and draws the captions of the bar, and turns keys into menu actions and actions into
// item numbers. The columns computed by the layout serve both the drawing and the mouse test, so
// the layout has to run before either. Running the chosen item is left to the main loop.
const char* const CAPTIONS[MENU_ITEMS] = {" Настройка  "_cp, "   Выбор    "_cp, "    Анализ    "_cp,
                                          "    Инструкция   "_cp};
constexpr int FIRST_COL = 2;

// Keys that act by their character, then those that act by their scan code.
struct KeyRule {
  uint8_t code;
  MenuKey action;
};
constexpr KeyRule CHAR_KEYS[] = {{'\r', MENU_KEY_RUN}, {0x1B, MENU_KEY_EXIT}};
constexpr KeyRule SCAN_KEYS[] = {
    {0x48, MENU_KEY_RUN},   {0x50, MENU_KEY_RUN},  {0x4B, MENU_KEY_PREV}, {0x4D, MENU_KEY_NEXT},
    {0x47, MENU_KEY_FIRST}, {0x4F, MENU_KEY_LAST}, {0x2D, MENU_KEY_EXIT},  // Alt+X
};

}  // namespace

void menu_layout() {
  int col = FIRST_COL;
  for (int i = 0; i < MENU_ITEMS; ++i) {
    // One byte is one column in code page 866. The 12-byte first caption gives width 15, so the
    // items start at columns 2, 17, 32 and 49.
    int width = int(std::strlen(CAPTIONS[i])) + 3;
    g_mgr.menuItems[i] = Hotspot{0, uint16_t(col), 1, uint16_t(width)};
    col += width;
  }
}

void menu_draw_item(int item, uint8_t attr) {
  win_write_at(&g_mgr.menuBar, 0, g_mgr.menuItems[item].col, CAPTIONS[item], attr);
}

void menu_select(int item) {
  menu_draw_item(g_mgr.currentItem, MENU_ATTR);
  g_mgr.currentItem = item;
  menu_draw_item(item, MENU_CURRENT_ATTR);
}

MenuKey menu_key(uint16_t key) {
  uint8_t ch = key & 0xFF, scan = key >> 8;
  // A key with a character never reaches the scan table: '4' arriving with scan code 0x4B is
  // ignored, not taken as a step back.
  if (ch != 0 && ch != 0xE0) {
    for (const KeyRule& r : CHAR_KEYS)
      if (r.code == ch) return r.action;
    return MENU_KEY_IGNORED;
  }
  for (const KeyRule& r : SCAN_KEYS)
    if (r.code == scan) return r.action;
  return MENU_KEY_IGNORED;
}

int menu_item_after(int current, MenuKey k) {
  switch (k) {
    case MENU_KEY_PREV: return current == 0 ? MENU_ITEMS - 1 : current - 1;
    case MENU_KEY_NEXT: return current == MENU_ITEMS - 1 ? 0 : current + 1;
    case MENU_KEY_FIRST: return 0;
    case MENU_KEY_LAST: return MENU_ITEMS - 1;
    default: return current;
  }
}
