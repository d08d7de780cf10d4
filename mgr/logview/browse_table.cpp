/*
 * Runs the log table on screen: it draws rows obtained from fetch_record, moves through them by
 * key or mouse, and keeps the position bar beside them. browse_table draws the first page, then
 * loops over wait_input, which returns a key, and a handler from NAV_KEYS, which fetches and
 * redraws. The handlers share a Browse, while the file cursor and the atTop and atBottom flags
 * live in g_lv and are also changed by the fetching code. Relative fetches count from that cursor,
 * so current must tell whether it stands on the top or the bottom row.
 */
#include "mgr/logview/browse_table.h"

#include <cstring>

#include "mgr/logview/day_file.h"
#include "mgr/logview/logview_state.h"
#include "mgr/shell/deadlines.h"
#include "pc/cp866.h"
#include "textui/input.h"
#include "textui/screen.h"
#include "textui/textui_state.h"

namespace {

constexpr int TIME_COL = 2, FREQ_COL = 16, FREQ_PART = 11;
constexpr uint8_t BAR_CHAR = 0xB1;

// mode is FETCH_RELATIVE while paging goes on, and turns to FETCH_FROM_END or FETCH_FROM_START
// once a fetch has run out of records at that end. position is the length of the bar in rows.
struct Browse {
  TextWindow* w;
  uint8_t attr;
  int rows;     // R
  int shown;    // K: rows on screen
  int current;  // S: 0 the current record is the top row, else the bottom row
  int mode;     // of the next fetch
  int32_t n;
  int32_t position;
};

const char* row_template() { return "║            │          ║"_cp; }

// The row text has fixed parts: ten characters of time, one skipped, and the frequency from index
// 11 on. The template is written first so that nothing of the previous row remains.
void draw_row(Browse& b, int i, const char* text) {
  win_write_at(b.w, i, 0, row_template(), b.attr);
  char time[FREQ_PART] = {};
  std::memcpy(time, text, FREQ_PART - 1);
  win_write_at(b.w, i, TIME_COL, time, b.attr);
  win_write_at(b.w, i, FREQ_COL, text + FREQ_PART, b.attr);
}

// Draws a page from the top: mode and n choose the first record, each further row is the next
// passing one. Afterwards the file cursor stands on the last row drawn.
void fill(Browse& b, int mode, int32_t n) {
  b.mode = mode;
  b.n = n;
  // All rows are blanked first, since a page that runs out early would leave old records below it.
  for (int i = 0; i < b.rows; ++i) win_write_at(b.w, i, 0, row_template(), b.attr);
  int drawn = 0;
  for (; drawn < b.rows; ++drawn) {
    const char* text;
    if (fetch_record(&text, b.mode, b.n, &b.position) < 0) {
      g_lv.flags.atBottom = true;
      b.mode = FETCH_FROM_END;
      break;
    }
    draw_row(b, drawn, text);
    b.mode = FETCH_RELATIVE;
    b.n = 1;
  }
  draw_position_bar(b.position);
  b.shown = b.current = drawn;
}

void go_to_end(Browse& b) {
  g_lv.flags.atBottom = true;
  g_lv.flags.atTop = false;
  const char* text;
  // Number 0 is the last record, so with 20 rows -19 is the top of a full last page. The fetch
  // moves the cursor there and fill draws from it. If it fails, fewer records pass than there are
  // rows, and the list is shown from its start.
  if (fetch_record(&text, FETCH_FROM_END, -(b.rows - 1), &b.position) >= 0) {
    fill(b, FETCH_RELATIVE, 0);
  } else {
    g_lv.flags.atTop = true;
    fill(b, FETCH_FROM_START, 0);
  }
}

void key_home(Browse& b) {
  g_lv.flags.atBottom = false;
  b.position = 0;
  if (g_lv.flags.atTop) return;
  g_lv.flags.atTop = true;
  fill(b, FETCH_FROM_START, 0);
}

void key_up(Browse& b) {
  if (g_lv.flags.atTop || b.mode == FETCH_FROM_START) {
    b.position = 0;
    return;
  }
  // Counts to the record just above the top row. From the file's end that is -shown: with 5 rows
  // shown, 0 to -4 are on screen and -5 is next. From the top row it is -1, from the bottom row of
  // a full table -rows.
  int32_t n = b.mode == FETCH_FROM_END ? -b.shown : b.current == 0 ? -1 : -b.rows;
  b.current = 0;
  const char* text;
  if (fetch_record(&text, b.mode, n, &b.position) < 0) {
    g_lv.flags.atTop = true;
    b.mode = FETCH_FROM_START;
    return;
  }
  g_lv.flags.atBottom = false;
  b.mode = FETCH_RELATIVE;
  win_scroll_down(b.w, 1);
  draw_row(b, 0, text);
  if (b.shown < b.rows) ++b.shown;
}

void key_page_up(Browse& b) {
  if (g_lv.flags.atTop) return;
  g_lv.flags.atBottom = false;
  if (b.mode == FETCH_FROM_START) return;
  // From the bottom row of a full table of 20 this is -39, which puts the new top 20 records above
  // the old one.
  int32_t n = b.current != 0 ? -(b.shown + b.rows - 1) : -(b.rows - 1);
  const char* text;
  if (fetch_record(&text, b.mode, n, &b.position) >= 0) {
    fill(b, FETCH_RELATIVE, 0);
  } else if (!g_lv.flags.atTop) {
    g_lv.flags.atTop = true;
    fill(b, FETCH_FROM_START, 0);
  }
}

void key_end(Browse& b) {
  if (g_lv.flags.atBottom) {
    b.position = b.rows;
    return;
  }
  if (b.mode == FETCH_FROM_END && b.shown == b.rows - 1) return;
  go_to_end(b);
}

void key_down(Browse& b) {
  if (g_lv.flags.atBottom) {
    b.position = b.rows;
    return;
  }
  if (b.mode == FETCH_FROM_END) return;
  // From the top row the record below the table is rows further on; from the bottom row it is the
  // next one.
  int32_t n = b.current == 0 ? b.rows : 1;
  b.current = b.rows - 1;
  const char* text;
  if (fetch_record(&text, FETCH_RELATIVE, n, &b.position) < 0) {
    g_lv.flags.atBottom = true;
    b.mode = FETCH_FROM_END;
    return;
  }
  g_lv.flags.atTop = false;
  b.mode = FETCH_RELATIVE;
  win_scroll_up(b.w, 1);
  draw_row(b, b.rows - 1, text);
}

void key_page_down(Browse& b) {
  if (g_lv.flags.atBottom) {
    b.position = b.rows;
    return;
  }
  g_lv.flags.atTop = false;
  if (b.mode == FETCH_FROM_END) return;
  // Starts with the record after the current one, which after a fill is the bottom row.
  fill(b, FETCH_RELATIVE, 1);
}

struct NavKey {
  uint8_t scan;
  void (*act)(Browse&);
};

constexpr NavKey NAV_KEYS[] = {
    {SCAN_HOME, key_home},      {SCAN_CTRL_PGUP, key_home}, {SCAN_UP, key_up}, {SCAN_PGUP, key_page_up},
    {0x77, key_page_up},        {SCAN_END, key_end},        {0x76, key_end},   {SCAN_DOWN, key_down},
    {SCAN_PGDN, key_page_down}, {0x75, key_page_down},
};

const NavKey* nav_key(uint8_t scan) {
  for (const NavKey& k : NAV_KEYS)
    if (k.scan == scan) return &k;
  return nullptr;
}

// The list ends at its zero byte, so code 0 can never be an exit key; a null list has none.
int list_index(const char* list, uint8_t code) {
  if (!list) return -1;
  for (int i = 0; list[i]; ++i)
    if (uint8_t(list[i]) == code) return i;
  return -1;
}

// Waits for a key; meanwhile refreshes at the bottom and turns clicks on the table
// into paging. Returns the key, or 0 after a click (act already done), or -512.
int wait_input(Browse& b) {
  while (kbd_peek() == 0) {
    // Only a table at the bottom follows the growing file; elsewhere the page stays as the user
    // left it.
    if (deadline_passed(DEADLINE_REFRESH) == DEADLINE_PASSED && g_lv.flags.atBottom) {
      // Reopening sets the cursor to offset 0 even when the length is unchanged. Backward fetches
      // take offset 0 as the last record, so paging up still begins at the end.
      if (open_day_file(1) != OPEN_UNCHANGED) go_to_end(b);
    }
    int hit = mouse_hit(HIT_POLL_KEEP, &g_lv.tableFrame, nullptr, 0);
    if (hit == HIT_NO_CLICK) continue;
    if (hit == HIT_OUTSIDE) return RESULT_CLICK_OUTSIDE;
    // The row is read before the click is forgotten. The poll keeps the click, so without
    // forgetting it the next pass would act on it again.
    const int row = mouse_click_row();
    mouse_control(MOUSE_FORGET_CLICK);
    if (row < b.rows / 2)
      key_page_up(b);
    else
      key_page_down(b);
    // Needed here because a click does not return to browse_table, whose loop draws the bar after
    // keys.
    draw_position_bar(b.position);
  }
  return kbd_read();
}

}  // namespace

namespace {

// The bar's column, the one just right of the table: rows below filled are blank.
void put_bar(int filled) {
  const int col = g_lv.table.width;
  for (int r = 0; r < g_lv.tableRows; ++r)
    win_put_char(&g_lv.table, r, col, r < filled ? BAR_CHAR : ' ', g_lv.viewer.attr);
}

}  // namespace

void draw_position_bar(int32_t value) {
  // Both flags together mean that the whole list is on screen and needs no bar.
  if (g_lv.flags.atTop && g_lv.flags.atBottom) return;
  if (value < 0) return;
  const int rows = g_lv.tableRows;
  if (value > rows) value = rows;
  // Spares redrawing an unchanged bar; browse_table resets lastBar to -1 so that the first value
  // is drawn.
  if (value == g_lv.lastBar) return;
  put_bar(value == 1 ? 2 : int(value));
  g_lv.lastBar = value;
}

int browse_table(TextWindow* table, uint8_t attr, int startMode, const char* exitChars, const char* exitScans) {
  Browse b{table, attr, g_lv.tableRows, 0, 0, FETCH_RELATIVE, 0, 0};
  // Cleared before the first fetch, since fetch_record sets atTop itself when it reaches offset 0.
  g_lv.flags = BrowseFlags{};
  g_lv.lastBar = -1;
  put_bar(0);  // a bar of an earlier browse must not stand beside a table that fits
  const int16_t cursorMode = g_tui.screen.cursorMode;
  scr_cursor_shape(CURSOR_HIDDEN, CURSOR_REMEMBERED);

  if (startMode == -1) {
    g_lv.flags.atTop = true;
    fill(b, FETCH_FROM_START, 0);
  } else if (startMode == 1) {
    go_to_end(b);
  } else {
    fill(b, FETCH_RELATIVE, 0);
  }

  int result;
  for (;;) {
    int key = wait_input(b);
    if (key == RESULT_CLICK_OUTSIDE) {
      result = key;
      break;
    }
    // The low byte is the character, the high byte the scan code. Exit scan codes count only for
    // keys without a character.
    const uint8_t ch = uint8_t(key & 0xFF), scan = uint8_t(key >> 8);
    int i;
    if (ch == 0 && (i = list_index(exitScans, scan)) >= 0) {
      result = exit_scan_result(i);
      break;
    }
    // An ordinary character either ends the browse or is ignored. A key with a character but a
    // scan code from SCAN_HOME up goes on to navigation.
    if (ch != 0 && scan < SCAN_HOME) {
      if ((i = list_index(exitChars, ch)) >= 0) {
        result = exit_char_result(i);
        break;
      }
      continue;
    }
    if (const NavKey* k = nav_key(scan)) k->act(b);
    draw_position_bar(b.position);
  }
  scr_cursor_shape(cursorMode != CURSOR_AGAIN ? cursorMode : CURSOR_UNDERLINE, CURSOR_REMEMBERED);
  return result;
}
