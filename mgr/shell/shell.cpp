// Start-up, the main loop and the exit sequence of the service program.
#include "mgr/shell/shell.h"

#include <cstdio>
#include <cstring>

#include "mgr/logview/log_viewer.h"
#include "mgr/resident/params_window.h"
#include "mgr/resident/resident.h"
#include "mgr/shell/crit_error.h"
#include "mgr/shell/help_pages.h"
#include "mgr/shell/live.h"
#include "mgr/shell/main_screen.h"
#include "mgr/shell/mgr_state.h"
#include "mgr/shell/network.h"
#include "mgr/shell/paths.h"
#include "mgr/shell/settings.h"
#include "pc/bios.h"
#include "pc/cp866.h"
#include "pc/dos.h"
#include "textui/help_window.h"
#include "textui/input.h"
#include "textui/instructions_window.h"
#include "textui/screen.h"
#include "textui/textui_state.h"

namespace {

// Runs the program from start to exit: paths and settings first, then the four screen areas, then
// a loop that alternates between waiting and running a menu item. The waiting part only marks the
// chosen item as active and returns; the main loop runs it, so each action starts and ends in one
// place. Leaving goes through the exit prompt and then one closing sequence that puts back the
// screen and saves the settings.
constexpr uint8_t AREA_ATTR = 0x1F, BAR_ATTR = 0x70;
constexpr int STATUS_TEXT_COL = 50;
constexpr uint32_t EXIT_PAUSE_MS = 100;

// Indexed by the current item, so the order must match the captions of the menu bar.
void (*const ITEM_ACTIONS[MENU_ITEMS])() = {params_window, choose_day_file, run_log_viewer, instructions_window};

void print_stdout(const char* text) { dos::dos_write(1, text, uint32_t(std::strlen(text))); }

}  // namespace

bool shell_init_areas() {
  int rows = g_tui.screen.rows, cols = g_tui.screen.columns;
  struct Area {
    TextWindow* w;
    int height;
    uint8_t attr;
  };
  // The main area lies between the two bars: on a 25-row screen it has 23 rows, 1 to 23.
  const Area areas[] = {{&g_mgr.background, rows, AREA_ATTR},
                        {&g_mgr.menuBar, 1, BAR_ATTR},
                        {&g_mgr.mainArea, rows - 2, AREA_ATTR},
                        {&g_mgr.statusLine, 1, BAR_ATTR}};
  // When an area fails, only those before it are closed: a failure at index 2 closes 1, then 0.
  for (size_t i = 0; i < sizeof areas / sizeof areas[0]; ++i) {
    if (win_init(areas[i].w, {.wantSave = true, .height = areas[i].height, .width = cols, .attr = areas[i].attr}) !=
        0) {
      while (i-- > 0) win_close(areas[i].w);
      return false;
    }
  }
  return true;
}

void shell_open_areas() {
  // The background comes first because it fills the whole screen and would cover the others.
  win_open(&g_mgr.background, 0, 0);
  win_open(&g_mgr.menuBar, 0, 0);
  win_open(&g_mgr.mainArea, 1, 0);
  win_open(&g_mgr.statusLine, g_tui.screen.lastRow, 0);
  win_write_at(&g_mgr.statusLine, 0, STATUS_TEXT_COL, "F1 - Справка, Esc - Выход"_cp, BAR_ATTR);
  for (int i = 0; i < MENU_ITEMS; ++i) menu_draw_item(i, MENU_ATTR);
  menu_draw_item(g_mgr.currentItem, MENU_CURRENT_ATTR);
}

void shell_close_areas() {
  win_close(&g_mgr.statusLine);
  win_close(&g_mgr.menuBar);
  win_close(&g_mgr.mainArea);
  win_close(&g_mgr.background);  // gives back the screen from before the start
}

namespace {

// From the flush on: everything the program leaves behind is put in order.
void finish() {
  res_flush();
  delay_ms(EXIT_PAUSE_MS);
  mouse_control(MOUSE_OFF);
  shell_close_areas();
  scr_cursor_shape(CURSOR_UNDERLINE, CURSOR_REMEMBERED);
  // Saved while boxes are still on, so a critical error here can be put to the operator; the last
  // network record after it is written with boxes off.
  settings_save();
  error_handling_off();
  network_end();
}

enum class Idle { RunItem, Exit };

// Polls the keyboard and the mouse, with the live reading in between, until an item
// is to run or the operator asks to leave.
Idle idle_loop() {
  for (;;) {
    live_update();
    if (kbd_peek()) {
      MenuKey k = menu_key(kbd_read());
      switch (k) {
        case MENU_KEY_RUN: g_mgr.active = 1; return Idle::RunItem;
        case MENU_KEY_EXIT: return Idle::Exit;
        case MENU_KEY_IGNORED: break;
        default: menu_select(menu_item_after(g_mgr.currentItem, k)); break;
      }
      continue;
    }
    // The click is kept here, so that one outside the items can still be tested against the status
    // line below.
    int hit = mouse_hit(HIT_POLL_KEEP, &g_mgr.menuBar, g_mgr.menuItems, MENU_ITEMS);
    if (hit == HIT_NO_CLICK) continue;
    if (hit >= 0) {
      menu_select(hit);
      g_mgr.active = 1;
      return Idle::RunItem;
    }
    // Not on an item: the status line ends the program like Esc, anything else is dropped.
    if (mouse_hit(HIT_TEST_FORGET, &g_mgr.statusLine, nullptr, 0) != HIT_OUTSIDE) return Idle::Exit;
    // Without this the same click would be found again on every round.
    mouse_control(MOUSE_FORGET_CLICK);
  }
}

void main_loop() {
  for (;;) {
    // Set on every round, since an action may have put up its own help page or cursor.
    help_set_page(MAIN_HELP_PAGE);
    scr_cursor_shape(CURSOR_HIDDEN, CURSOR_REMEMBERED);
    if (g_mgr.active) {
      live_clear();  // the action covers the reading: draw it afresh afterwards
      // The click that chose the item is still kept, and the action would otherwise take it as its
      // own.
      mouse_control(MOUSE_FORGET_CLICK);
      ITEM_ACTIONS[g_mgr.currentItem]();
      g_mgr.active = 0;
      continue;
    }
    if (idle_loop() == Idle::Exit && exit_prompt() == 0) return;
  }
}

}  // namespace

int tirvamgr_run(const char* programPath, int argc, char** /*argv*/) {
  if (argc > 1) {
    print_stdout(MAIN_HELP_PAGE);
    return 0;
  }
  scr_init();
  g_mgr.font8x8 = bios::video_font8x8();
  paths_build(programPath);
  // Defaults go in before the load, which leaves them standing where the file is missing or short;
  // the load in turn needs the path built above.
  settings_defaults(&g_mgr.settings);
  menu_layout();

  settings_load();
  error_handling_on();
  help_install();
  instructions_set_folder(g_mgr.programDir);

  // Nothing is open on the screen yet, so a failure returns without the closing sequence.
  if (!shell_init_areas()) {
    print_stdout("Нет памяти\n"_cp);
    return 1;
  }
  scr_set_blink(1);
  shell_open_areas();
  main_screen_draw();
  mouse_control(MOUSE_INIT);

  if (res_check() == 0) {
    network_start();
    main_loop();
  }
  // Reached also when the recorder check fails and the main loop is skipped, because the areas are
  // open by then.
  finish();
  return 0;
}

int tirvamgr_main(int argc, char** argv) { return tirvamgr_run(dos::dos_program_path().c_str(), argc, argv); }
