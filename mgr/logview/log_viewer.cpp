// The log viewer: a focus state machine over the filter fields, the table and the actions.
#include "mgr/logview/log_viewer.h"

#include <cstdio>
#include <cstring>

#include "mgr/logview/browse_table.h"
#include "mgr/logview/day_file.h"
#include "mgr/logview/launch.h"
#include "mgr/logview/logview_state.h"
#include "mgr/logview/print_table.h"
#include "mgr/logview/viewer_fields.h"
#include "mgr/logview/viewer_window.h"
#include "mgr/resident/resident.h"
#include "mgr/shell/help_pages.h"
#include "mgr/shell/mgr_state.h"
#include "mgr/shell/paths.h"
#include "pc/dos.h"
#include "textui/file_picker.h"
#include "textui/input.h"
#include "textui/line_edit.h"
#include "textui/help_window.h"

namespace {

// The limit given to the file picker; the path copy itself is as large as g_mgr.dayFilePath.
constexpr int DAY_PATH_SIZE = 81;
// Esc and Tab leave the table, as do the scan codes below; both lists end with a zero.
const char TABLE_EXIT_CHARS[] = {0x1B, 0x09, 0};
const char TABLE_EXIT_SCANS[] = {SCAN_RIGHT, SCAN_LEFT, SCAN_F2, SCAN_F3, SCAN_F4, 0};

// The file-name part of the current day-file path.
void day_file_base_name(char* name, int size) {
  // When path_split rejects the path, the name is whatever follows the last backslash, or the
  // whole path if it has none.
  char tmp[16] = {};
  if (path_split(g_mgr.dayFilePath, nullptr, tmp) >= 0) {
    std::snprintf(name, size, "%s", tmp);
    return;
  }
  const char* sep = std::strrchr(g_mgr.dayFilePath, '\\');
  std::snprintf(name, size, "%s", sep ? sep + 1 : g_mgr.dayFilePath);
}

// Both dates from the name of the day file just picked.
void dates_from_day_path() {
  char name[96];
  day_file_base_name(name, sizeof name);
  g_mgr.viewer.startDate = g_mgr.viewer.endDate = date_from_file_name(name);
}

// Opening with reopen 0 cannot give OPEN_UNCHANGED, so a result other than OPEN_OK is already the
// next focus and goes back as it is. The file stays open only while the table is browsed, and the
// frame colour marks that time.
int open_and_browse() {
  int r = open_day_file(0);
  if (r != OPEN_OK) return r;
  g_lv.tableFrame.frameAttr = TABLE_FRAME_BROWSING;
  win_draw_frame(&g_lv.tableFrame);
  int result = browse_table(&g_lv.table, VIEWER_ATTR, 1, TABLE_EXIT_CHARS, TABLE_EXIT_SCANS);
  close_day_file();
  g_lv.tableFrame.frameAttr = VIEWER_ATTR;
  win_draw_frame(&g_lv.tableFrame);
  return focus_after_browse(result);
}

// Fields count from 1 and FILTER_FIELD from 0. The text is edited in place and stored whichever
// key ended the edit; that key only decides the next focus. The right column is inclusive: column
// 10 with width 5 covers 10 to 14.
int edit_field(int field) {
  if (field == 1 || field == 4) res_flush();
  const FilterField& f = FILTER_FIELD[field - 1];
  char text[16];
  field_text(g_mgr.viewer, g_mgr.settings, field, text, sizeof text);
  int r = line_edit(&g_lv.viewer, f.row, f.col, f.col + f.width - 1, text, f.width, '\r', 0x5E, text, FIELD_EXIT_CHARS,
                    FIELD_EXIT_SCANS, EDIT_ATTR_AUTO);
  field_store(&g_mgr.viewer, &g_mgr.settings, field, text);
  return focus_after_edit(field, r);
}

// The file picker on a copy of the day-file path: left without a choice, nothing changes.
bool pick_day_file() {
  char path[sizeof g_mgr.dayFilePath];
  std::memcpy(path, g_mgr.dayFilePath, sizeof path);
  if (file_picker(path, DAY_PATH_SIZE, "*.frq", 1) < 0) return false;
  std::memcpy(g_mgr.dayFilePath, path, sizeof path);
  // The whole array was copied, so the last byte is forced to zero to keep the path terminated.
  g_mgr.dayFilePath[sizeof g_mgr.dayFilePath - 1] = '\0';
  return true;
}

// The dates are taken from the picked name and redrawn before the table opens, so the fields agree
// with the file being browsed.
int pick_and_browse() {
  if (!pick_day_file()) return FOCUS_START_DAY;
  dates_from_day_path();
  viewer_show_dates();
  return open_and_browse();
}

// One action of the focus; the result is the next focus, or -1 to close the viewer.
int act(int focus) {
  if (focus >= 1 && focus <= FILTER_FIELDS) return edit_field(focus);
  switch (focus) {
    // Here the path is rebuilt from the start date, replacing an earlier choice; the picker branch
    // opens exactly the file picked.
    case FOCUS_TABLE: day_path_for_start_date(); return open_and_browse();
    case FOCUS_PICKER: return pick_and_browse();
    case FOCUS_PRINT: return print_table();
    case FOCUS_GRAPH: return launch_graph();
    case FOCUS_EXPORT: return compose_export_command();
    default: return -1;
  }
}

// Day 0 marks a date not set yet. Dates already in g_mgr.viewer are kept, and the entry time is
// taken only together with a new start date.
void viewer_entry_dates() {
  ViewerState& v = g_mgr.viewer;
  if (v.startDate.day == 0) {
    dos::Date d = dos::dos_get_date();
    v.startDate = DayDate{d.year, d.day, d.month};
    dos::Time t = dos::dos_get_time();
    v.entryMinute = t.minute;
    v.entryHour = t.hour;
    v.entryHundredths = t.hundredths;
    v.entrySecond = t.second;
  }
  if (v.endDate.day == 0) {
    dos::Date d = dos::dos_get_date();
    v.endDate = DayDate{d.year, d.day, d.month};
  }
}

}  // namespace

void choose_day_file() {
  if (pick_day_file()) dates_from_day_path();
}

void run_log_viewer() {
  ViewerState& v = g_mgr.viewer;
  viewer_entry_dates();
  if (!viewer_windows_open()) return;
  // No file is open yet; -1 lets the close_day_file after the loop be called even if nothing was
  // opened.
  g_lv.cursor.handle = -1;
  help_set_page(VIEWER_HELP_PAGE);
  v.focus = v.lastFocus = FOCUS_START_DAY;
  res_read_params();
  viewer_show_values();

  for (;;) {
    viewer_show_values();
    int hit = mouse_hit(HIT_TEST_FORGET, &g_lv.viewer, g_lv.hotspots, VIEWER_HOTSPOTS);
    v.focus = focus_after_click(hit, v.focus, v.lastFocus);
    v.lastFocus = v.focus;
    // Set on each pass before acting, because the previous action may have edited the times or the
    // frequency settings, and the table, the printout and the export all work from this filter.
    filter_set(clock_to_ticks(v.startTime.hour, v.startTime.minute, v.startTime.second),
               clock_to_ticks(v.endTime.hour, v.endTime.minute, v.endTime.second));
    int next = act(v.focus);
    if (next < 0) break;
    v.focus = next;
  }
  close_day_file();
  viewer_windows_close();
}
