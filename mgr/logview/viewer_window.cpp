/*
 * Builds the log viewer's screen, shows the current filter values on it and derives the day-file
 * path from the start date. Window handles, hotspots and a scratch text buffer are shared through
 * g_lv; the filter values and the path live in g_mgr. viewer_windows_open has to succeed before
 * the show functions are used, because they write into the viewer window. viewer_show_values also
 * corrects the stored times and dates, whereas viewer_show_dates prints the dates as they stand.
 */
#include "mgr/logview/viewer_window.h"

#include <cstdio>
#include <cstring>

#include "common/freq_record.h"
#include "mgr/logview/calendar.h"
#include "mgr/logview/logview_state.h"
#include "mgr/logview/viewer_fields.h"
#include "mgr/shell/paths.h"
#include "pc/cp866.h"
#include "textui/screen.h"
#include "textui/textui_state.h"

namespace {

// Equals the length of the box-drawing strings below: 12 and 10 cells plus three vertical lines.
// Change them together.
constexpr int TABLE_WIDTH = 25;
constexpr int TABLE_TEXT_COL = 3;

struct Label {
  uint8_t row, col;
  const char* text;
};

void draw_fixed_texts() {
  TextWindow* w = &g_lv.viewer;
  const int inner = w->innerHeight;
  win_write_at(w, 1, TABLE_TEXT_COL, "╔════════════╤══════════╗"_cp, VIEWER_ATTR);
  win_write_at(w, 2, TABLE_TEXT_COL, "║   Время    │ Частота  ║"_cp, VIEWER_ATTR);
  win_write_at(w, 3, TABLE_TEXT_COL, "╟────────────┼──────────╢"_cp, VIEWER_ATTR);
  // The data rows start at inner row 4, below the border, heading and separator, which is where
  // the table window is placed as well.
  for (int r = 4; r <= inner - 3; ++r) win_write_at(w, r, TABLE_TEXT_COL, "║            │          ║"_cp, VIEWER_ATTR);
  win_write_at(w, inner - 2, TABLE_TEXT_COL, "╚════════════╧══════════╝"_cp, VIEWER_ATTR);

  static const Label labels[] = {
      {1, 44, "Диапазон по дате (дд:мм:гггг):"_cp}, {2, 44, "Начальная     Конечная"_cp},
      {5, 44, "Диапазон по времени:"_cp},           {6, 46, "min       max"_cp},
      {9, 44, "Диапазон по частоте:"_cp},           {10, 45, "min       max"_cp},
  };
  for (const Label& l : labels) win_write_at(w, l.row, l.col, l.text, VIEWER_ATTR);
}

// Call only after the table frame is open, since its screen position comes from win_open.
// Subtracting the viewer's corner and one more for its border turns that position into inner
// coordinates, the same system FILTER_FIELD uses.
void fill_hotspots() {
  const TextWindow& f = g_lv.tableFrame;
  g_lv.hotspots[0] = Hotspot{uint16_t(f.top - g_lv.viewer.top - 1), uint16_t(f.left - g_lv.viewer.left - 1),
                             uint16_t(f.height), uint16_t(f.width)};
  // The shift by one leaves slot 0 to the table and makes each index the field's focus number,
  // which focus_after_click returns unchanged.
  for (int i = 0; i < FILTER_FIELDS; ++i)
    g_lv.hotspots[i + 1] = Hotspot{FILTER_FIELD[i].row, FILTER_FIELD[i].col, 1, FILTER_FIELD[i].width};
}

}  // namespace

bool viewer_windows_open() {
  scr_init();
  const ScreenInfo& scr = g_tui.screen;
  if (win_init(&g_lv.viewer, {.wantSave = true,
                              .height = scr.rows,
                              .width = scr.columns,
                              .attr = VIEWER_ATTR,
                              .frameStyle = FRAME_SINGLE,
                              .frameAttr = 0x1F,
                              .title = " Просмотр журнала регистрации частоты "_cp,
                              .titleAttr = 0x1F,
                              .footer = "<F1-справка, F2-печать таблицы, F3-график, Esc - выход>"_cp,
                              .footerAttr = 0x1F}) != 0)
    return false;
  win_open(&g_lv.viewer, 0, 0);
  // The eight rows are the viewer's two border rows, four inner rows above the data and two below.
  // A 25-row screen leaves 17 rows for the table.
  g_lv.tableRows = g_lv.viewer.height - 8;
  win_init(&g_lv.table, {.height = g_lv.tableRows, .width = TABLE_WIDTH, .attr = VIEWER_ATTR});
  // Surrounds the table area with four rows above and two below, one column to the left and two to
  // the right; the offsets in the win_open call further down must agree with these sizes.
  win_init(&g_lv.tableFrame, {.height = g_lv.tableRows + 6,
                              .width = TABLE_WIDTH + 3,
                              .attr = VIEWER_ATTR,
                              .frameStyle = FRAME_BLANK,
                              .frameAttr = VIEWER_ATTR});
  const int tableTop = g_lv.viewer.top + 5, tableLeft = g_lv.viewer.left + 4;
  win_open(&g_lv.tableFrame, tableTop - 4, tableLeft - 1);
  win_open(&g_lv.table, tableTop, tableLeft);
  draw_fixed_texts();
  fill_hotspots();
  return true;
}

// Closes in the reverse of the opening order, so the viewer, which was opened first and asked for
// the screen to be saved, goes last.
void viewer_windows_close() {
  win_close(&g_lv.table);
  win_close(&g_lv.tableFrame);
  win_close(&g_lv.viewer);
}

void date_text(const DayDate& d, char* out, int size) {
  std::snprintf(out, size, "%02u.%02u.%04u ", unsigned(d.day), unsigned(d.month), unsigned(d.year));
}

void time_text(const DayTime& t, char* out, int size) {
  std::snprintf(out, size, "%02u:%02u:%02u ", unsigned(t.hour), unsigned(t.minute), unsigned(t.second));
}

// The two trailing blanks matter when a value gets shorter: "50.00  " covers the last digit of an
// earlier "100.00".
void frequency_value_text(uint16_t period, char* out, int size) {
  std::snprintf(out, size, "%.2f  ", filter_hz(period));
}

void viewer_show_dates() {
  ViewerState& v = g_mgr.viewer;
  date_text(v.startDate, g_lv.scratch, sizeof g_lv.scratch);
  // One string fills three fields: "05.03.2024 " written at column 44 puts the month at 47 and the
  // year at 50, matching the field table.
  win_write_at(&g_lv.viewer, FILTER_FIELD[0].row, FILTER_FIELD[0].col, g_lv.scratch, VIEWER_ATTR);
  date_text(v.endDate, g_lv.scratch, sizeof g_lv.scratch);
  win_write_at(&g_lv.viewer, FILTER_FIELD[3].row, FILTER_FIELD[3].col, g_lv.scratch, VIEWER_ATTR);
}

void viewer_show_values() {
  ViewerState& v = g_mgr.viewer;
  frequency_value_text(g_mgr.settings.filterMaxPeriod, g_lv.scratch, sizeof g_lv.scratch);
  // Columns 44 and 54 are fields 13 and 14; the longest period goes left because it is the lowest
  // frequency.
  win_write_at(&g_lv.viewer, 11, 44, g_lv.scratch, VIEWER_ATTR);
  frequency_value_text(g_mgr.settings.filterMinPeriod, g_lv.scratch, sizeof g_lv.scratch);
  win_write_at(&g_lv.viewer, 11, 54, g_lv.scratch, VIEWER_ATTR);

  // The corrected values are written back, not just displayed, so the next edit starts from what
  // the screen shows: 24:30:10 becomes 24:00:00.
  v.startTime = time_normalise(v.startTime);
  v.endTime = time_normalise(v.endTime);
  time_text(v.startTime, g_lv.scratch, sizeof g_lv.scratch);
  win_write_at(&g_lv.viewer, 7, 44, g_lv.scratch, VIEWER_ATTR);
  time_text(v.endTime, g_lv.scratch, sizeof g_lv.scratch);
  win_write_at(&g_lv.viewer, 7, 54, g_lv.scratch, VIEWER_ATTR);

  v.startDate = date_normalise(v.startDate, v.entryHour, v.entryMinute, v.entrySecond);
  v.endDate = date_normalise(v.endDate, v.entryHour, v.entryMinute, v.entrySecond);
  viewer_show_dates();
}

void day_path_for_start_date() {
  char* path = g_mgr.dayFilePath;
  // A separate copy is needed because path is both the source of the directory and the target of
  // the final snprintf, which must not overlap.
  char dir[sizeof g_mgr.dayFilePath + 16] = {};
  if (path_split(path, dir, nullptr) < 0) {
    // Fallback when the path cannot be split: keep everything through the last backslash, so
    // "C:\LOG\x.dat" gives "C:\LOG\". Without a backslash the directory is empty and only the file
    // name remains.
    const char* sep = std::strrchr(path, '\\');
    int n = sep ? int(sep - path) + 1 : 0;
    std::snprintf(dir, sizeof dir, "%.*s", n, path);
  }
  char name[16];
  const DayDate& d = g_mgr.viewer.startDate;
  day_file_name(name, d.year, d.month, d.day);
  // Cut short when a long directory leaves no room for the whole name; the length is not needed.
  [[maybe_unused]] const int length = std::snprintf(path, sizeof g_mgr.dayFilePath, "%s%s", dir, name);
}
