// The window that shows and edits the recorder's parameters and the program's own settings.
#include "mgr/resident/params_window.h"

#include <cstdio>
#include <cstring>

#include "mgr/resident/param_lines.h"
#include "mgr/resident/resident.h"
#include "mgr/shell/help_pages.h"
#include "mgr/shell/mgr_state.h"
#include "mgr/shell/number_text.h"
#include "pc/cp866.h"
#include "textui/input.h"
#include "textui/help_window.h"
#include "textui/line_edit.h"
#include "textui/textui_state.h"

namespace {

constexpr int CLOSE = PARAM_LINE_COUNT;  // "line 13": the window closes
constexpr uint8_t WINDOW_ATTR = 0x3F, FRAME_ATTR = 0x1F, EDIT_ATTR = 0x5E, LIVE_ATTR = 0x0E;
constexpr int LABEL_COL = 3;
constexpr int PRINT_HEADING_ROW = 16;
// The live reading goes through the main area, one row up and one column right of the
// window's inner area, so that the main area's background shows through.
constexpr int LIVE_ROW = 12, LIVE_COL = 57, LIVE_BLANKS = 22;
constexpr uint32_t LIVE_POLL_MS = 50;
constexpr uint16_t SMALLEST_PERIOD = 10;

const char EXIT_CHARS[] = "\x1B\t";
const char EXIT_SCANS[] = {char(SCAN_LEFT), char(SCAN_RIGHT),     char(SCAN_UP),
                           char(SCAN_DOWN), char(SCAN_SHIFT_TAB), '\0'};
enum : int {
  EDIT_ESC = exit_char_result(0),
  EDIT_TAB = exit_char_result(1),
  EDIT_LEFT = exit_scan_result(0),
  EDIT_RIGHT = exit_scan_result(1),
  EDIT_UP = exit_scan_result(2),
  EDIT_DOWN = exit_scan_result(3),
  EDIT_SHIFT_TAB = exit_scan_result(4),
};

struct ParamsWindow {
  TextWindow w;
  Hotspot spots[PARAM_LINE_COUNT];
};

int following(int line) { return line == PARAM_LINE_COUNT - 1 ? 0 : line + 1; }
int preceding(int line) { return line == 0 ? PARAM_LINE_COUNT - 1 : line - 1; }

void draw_labels(ParamsWindow& pw) {
  for (int i = 0; i < PARAM_LINE_COUNT; ++i) {
    const ParamLine& l = param_line(i);
    win_write_at(&pw.w, l.row, LABEL_COL, l.label, WINDOW_ATTR);
    pw.spots[i] = Hotspot{uint16_t(l.row), uint16_t(PARAM_VALUE_COL), 1, uint16_t(l.width)};
  }
  win_write_at(&pw.w, PRINT_HEADING_ROW, LABEL_COL, "ПАРАМЕТРЫ ПЕЧАТИ:"_cp, WINDOW_ATTR);
}

void draw_values(ParamsWindow& pw) {
  char text[40];
  for (int i = 0; i < PARAM_LINE_COUNT; ++i) {
    if (i == PARAM_LIVE_LINE) continue;
    param_shown_text(i, g_mgr.settings, text, sizeof text);
    win_write_at(&pw.w, param_line(i).row, PARAM_VALUE_COL, text, WINDOW_ATTR);
  }
}

// A LAN client only shows the server's settings: Esc or a click on the frame closes.
void wait_display_only(ParamsWindow& pw) {
  for (;;) {
    if (mouse_hit(HIT_POLL_FORGET, &pw.w, pw.spots, PARAM_LINE_COUNT) == HIT_FRAME) return;
    if (kbd_peek() && (kbd_read() & 0xFF) == 0x1B) return;
  }
}

// Edits one line; answers the next line.
int edit_line(ParamsWindow& pw, int line) {
  const ParamLine& l = param_line(line);
  char started[16], buffer[16];
  param_edit_text(line, g_mgr.settings, started, sizeof started);
  // The editor keeps no more of it than its buffer holds; an untouched field gives back
  // exactly that, which must still count as unchanged.
  if (std::strlen(started) >= size_t(l.width)) started[l.width - 1] = '\0';
  int r = line_edit(&pw.w, l.row, PARAM_VALUE_COL, PARAM_VALUE_COL + l.width - 1, buffer, l.width, '\r', EDIT_ATTR,
                    started, EXIT_CHARS, EXIT_SCANS, EDIT_ATTR_AUTO);
  param_store(line, &g_mgr.settings, buffer, started, r == EDIT_ESC);
  if (r >= 0 || r == EDIT_DOWN) return following(line);
  if (r == EDIT_UP) return preceding(line);
  if (r == EDIT_LEFT || r == EDIT_RIGHT || r == EDIT_TAB || r == EDIT_SHIFT_TAB) return line;
  return CLOSE;  // Esc, or a click that the next pass resolves
}

// One look at the recorder's calibrated reading. False: the line gives way to line 6.
bool show_live_reading() {
  mux::Regs r;
  r.al = RES_READING_CALIBRATED;
  res_call(r);
  char blanks[LIVE_BLANKS + 1];
  std::memset(blanks, ' ', LIVE_BLANKS);
  blanks[LIVE_BLANKS] = '\0';
  win_write_at(&g_mgr.mainArea, LIVE_ROW, LIVE_COL, blanks, WINDOW_ATTR);
  char text[32];
  if (r.al != RES_ANSWERED)
    std::snprintf(text, sizeof text, "%s", "Не загружен TIRVATSR"_cp);
  else if (r.bx < SMALLEST_PERIOD)
    return true;
  else if (r.cx != 0)
    std::snprintf(text, sizeof text, "%s", "Нет Uвх "_cp);
  else if (r.bx == RES_NO_READING)
    return false;
  else {
    text[0] = ' ';
    format_fixed(text + 1, sizeof text - 1, 1000000.0 / r.bx, 3, " ");
  }
  win_write_at(&g_mgr.mainArea, LIVE_ROW, LIVE_COL, text, LIVE_ATTR);
  return true;
}

// The calibrated-reading line: no editor, the reading runs until a key or a click.
int live_line(ParamsWindow& pw) {
  for (;;) {
    if (kbd_peek()) {
      uint16_t key = kbd_read();
      if ((key & 0xFF) == 0x1B) return CLOSE;
      if (key >> 8 == SCAN_UP) return PARAM_LIVE_LINE - 1;
      if (key >> 8 == SCAN_DOWN || (key & 0xFF) == '\r') return PARAM_LIVE_LINE + 1;
      return PARAM_LIVE_LINE;
    }
    int hit = mouse_hit(HIT_TEST_FORGET, &pw.w, pw.spots, PARAM_LINE_COUNT);
    if (hit < 0 && hit != HIT_FRAME) hit = mouse_hit(HIT_POLL_FORGET, &pw.w, pw.spots, PARAM_LINE_COUNT);
    if (hit >= 0) return hit;
    if (hit == HIT_FRAME) return CLOSE;
    if (!show_live_reading()) return PARAM_LIVE_LINE - 1;
    delay_ms(LIVE_POLL_MS);
  }
}

void run(ParamsWindow& pw) {
  int next = 0, last = 0;
  for (;;) {
    res_write_params();  // every pass: the recorder works with what the window shows
    draw_values(pw);
    if (lan_client()) {
      wait_display_only(pw);
      return;
    }
    int line;
    int hit = mouse_hit(HIT_TEST_FORGET, &pw.w, pw.spots, PARAM_LINE_COUNT);
    if (hit >= 0)
      line = hit;
    else if (hit == HIT_NO_CLICK)
      line = next;
    else if (hit == HIT_FRAME)
      line = CLOSE;
    else
      line = last;
    last = line;
    if (line >= CLOSE) return;
    next = line == PARAM_LIVE_LINE ? live_line(pw) : edit_line(pw, line);
  }
}

}  // namespace

void params_window() {
  if (res_check() != 0) return;
  res_read_params();
  ParamsWindow pw;
  scr_init();
  if (win_init(&pw.w, {.wantSave = true,
                       .height = g_tui.screen.rows,
                       .width = g_tui.screen.columns,
                       .attr = WINDOW_ATTR,
                       .frameStyle = FRAME_SINGLE,
                       .frameAttr = FRAME_ATTR,
                       .title = " Изменение параметров резидента регистратора частоты "_cp,
                       .titleAttr = FRAME_ATTR,
                       .footer = "<F1 - справка, Esc - выход>"_cp,
                       .footerAttr = FRAME_ATTR}) != 0)
    return;
  win_open(&pw.w, 0, 0);
  help_set_page(PARAMS_HELP_PAGE);
  draw_labels(pw);
  res_flush();
  run(pw);
  win_close(&pw.w);
  if (lan_client()) return;
  settings_save();
}
