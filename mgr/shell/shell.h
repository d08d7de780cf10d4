// The service program from start to exit, and its menu bar.
#pragma once

#include <cstdint>

// The program as main() runs it: the program path is what DOS gives as the first word.
int tirvamgr_main(int argc, char** argv);
// The same with a given program path (the settings and status files lie beside it).
int tirvamgr_run(const char* programPath, int argc, char** argv);

// The four screen areas: set up (false when one gets no memory), opened with the menu
// bar and the status line drawn, and closed, which gives back the screen from before.
bool shell_init_areas();
void shell_open_areas();
void shell_close_areas();

constexpr int MENU_ITEMS = 4;
constexpr uint8_t MENU_ATTR = 0x70, MENU_CURRENT_ATTR = 0x5F;

// Columns and widths of the items; the hotspots in g_mgr.menuItems.
void menu_layout();
void menu_draw_item(int item, uint8_t attr);
// Makes item current: the old one drawn plain, the new one highlighted.
void menu_select(int item);

enum MenuKey {
  MENU_KEY_IGNORED,
  MENU_KEY_RUN,
  MENU_KEY_PREV,
  MENU_KEY_NEXT,
  MENU_KEY_FIRST,
  MENU_KEY_LAST,
  MENU_KEY_EXIT
};
MenuKey menu_key(uint16_t key);
// The current item after a moving key (the same item for the others).
int menu_item_after(int current, MenuKey k);
