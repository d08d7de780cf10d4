#include "mgr/logview/print_table.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "mgr/logview/day_file.h"
#include "mgr/logview/logview_state.h"
#include "mgr/logview/viewer_fields.h"
#include "mgr/logview/viewer_window.h"
#include "mgr/shell/operator_input.h"
#include "mgr/shell/mgr_state.h"
#include "pc/checked_format.h"
#include "pc/cp866.h"
#include "pc/dos.h"
#include "textui/screen.h"

namespace {

const char PRINT_MARGIN[] = "      ";
constexpr int PROGRESS_ROW = 20, PROGRESS_LABEL_COL = 45, PROGRESS_COL = 53;
constexpr uint8_t PROGRESS_ATTR = 0x0E;
// One printed line of the current sheet in the two-column layout. Room for the longest
// line a record can give (six digits before the point for a period of 1 us), beyond the
// 53 bytes of an ordinary line.
constexpr int SLOT_SIZE = 64;
// The end of a record's line, its frequency: marked, plain, or padded for a right column.
constexpr FormatOf<const char*> MARKED_END = "%s *\r\n", PLAIN_END = "%s\r\n", PADDED_END = "%s  \r\n";

struct PrintJob {
  int prn = -1;
  unsigned lines = 0;    // L: lines on the current sheet
  unsigned sheets = 0;   // S: sheets finished
  bool stopped = false;  // a failed write, or no next sheet: end without the closing line
};

bool send(PrintJob& j, const char* text, size_t n) {
  if (j.stopped) return false;
  if (n == 0) return true;
  if (dos::dos_write(j.prn, text, uint32_t(n)) <= 0) j.stopped = true;
  return !j.stopped;
}

template <class... Args>
bool sendf(PrintJob& j, FormatOf<std::type_identity_t<Args>...> format, Args... args) {
  char buf[160];
  int n = checked_snprintf(buf, sizeof buf, format, args...);
  if (n < 0) n = 0;
  return send(j, buf, size_t(n) < sizeof buf ? size_t(n) : sizeof buf - 1);
}

// Sheet accounting after every finished line.
bool end_line(PrintJob& j) {
  const unsigned perSheet = g_mgr.settings.linesPerSheet;
  if (j.stopped || perSheet == 0) return !j.stopped;
  if (++j.lines != perSheet) return true;
  j.lines = 2;
  ++j.sheets;
  if (!send(j, "\f", 1)) return false;
  if (g_mgr.settings.askNextSheet != 0 && ask_yes_no("Вставьте следущий лист"_cp) != ANSWER_YES) {
    j.stopped = true;
    return false;
  }
  return sendf(j, "%sЛист %u\r\n\r\n"_cp, PRINT_MARGIN, j.sheets + 1);
}

bool line(PrintJob& j, const char* text) { return send(j, text, std::strlen(text)) && end_line(j); }

// A whole line: the margin, then the text of format.
bool margin_line(PrintJob& j, FormatOf<const char*> format) { return sendf(j, format, PRINT_MARGIN) && end_line(j); }

bool margin_line(PrintJob& j, FormatOf<const char*, const char*> format, const char* arg) {
  return sendf(j, format, PRINT_MARGIN, arg) && end_line(j);
}

void show_progress() {
  const DayFileCursor& c = g_lv.cursor;
  double percent = c.length ? double(c.offset) / double(c.length) * 100.0 : 0.0;
  char text[24];
  std::snprintf(text, sizeof text, "%.0f%%", percent);
  win_write_at(&g_lv.viewer, PROGRESS_ROW, PROGRESS_COL, text, PROGRESS_ATTR);
}

bool interrupted() { return esc_pending() && ask_yes_no("Прервать печать ?"_cp) == ANSWER_YES; }

bool heading(PrintJob& j) {
  viewer_show_values();
  const ViewerState& v = g_mgr.viewer;
  char a[32], b[32];
  if (!line(j, "\r\n") || !margin_line(j, "%sРЕЗУЛЬТАТЫ ИЗМЕРЕНИЙ ЧАСТОТЫ СИЛОВОЙ СЕТИ\r\n"_cp)) return false;
  date_text(v.startDate, a, sizeof a);
  if (!margin_line(j, "%sДата: %s\r\n"_cp, a)) return false;
  time_text(v.startTime, a, sizeof a);
  time_text(v.endTime, b, sizeof b);
  if (!sendf(j, "%sИнтервал времени: %s - "_cp, PRINT_MARGIN, a) || !sendf(j, "%s\r\n", b) || !end_line(j))
    return false;
  frequency_value_text(g_mgr.settings.filterMaxPeriod, a, sizeof a);
  frequency_value_text(g_mgr.settings.filterMinPeriod, b, sizeof b);
  if (!sendf(j, "%sИнтервал частот (Гц): %s - "_cp, PRINT_MARGIN, a) || !sendf(j, "%s\r\n", b) || !end_line(j))
    return false;
  return line(j, "\r\n");
}

// One column: every record on its own line; false when the printout stopped.
bool one_column(PrintJob& j) {
  if (!margin_line(j, "%s  Время  Частота\r\n"_cp)) return false;
  const char* row;
  for (int r = fetch_record(&row, FETCH_FROM_START, 0, nullptr); r >= 0;
       r = fetch_record(&row, FETCH_RELATIVE, 1, nullptr)) {
    if (interrupted()) break;
    const RowText& t = g_lv.row;
    if (!sendf(j, "%s%s  ", PRINT_MARGIN, t.time)) return false;
    if (!sendf(j, t.kind == RowKind::Marked ? MARKED_END : PLAIN_END, t.freq) || !end_line(j)) return false;
    show_progress();
  }
  return true;
}

// Two columns per sheet, the left one filled first; false when the printout stopped.
bool two_columns(PrintJob& j, char* slots) {
  if (!margin_line(j, "%s  Время     Частота     Время     Частота\r\n"_cp)) return false;
  const unsigned perSheet = g_mgr.settings.linesPerSheet;
  const char* row;
  bool more = fetch_record(&row, FETCH_FROM_START, 0, nullptr) >= 0;
  for (;;) {
    const unsigned first = j.lines;
    unsigned filled = 0;
    for (unsigned l = first; l < perSheet && more; ++l, ++filled) {
      const RowText& t = g_lv.row;
      const FormatOf<const char*> tail = t.kind == RowKind::Marked      ? MARKED_END
                                         : t.kind == RowKind::NoVoltage ? PLAIN_END
                                                                        : PADDED_END;
      char* s = slots + l * SLOT_SIZE;
      int n = std::snprintf(s, SLOT_SIZE, "%s%s  ", PRINT_MARGIN, t.time);
      checked_snprintf(s + n, SLOT_SIZE - n, tail, t.freq);
      more = fetch_record(&row, FETCH_RELATIVE, 1, nullptr) >= 0;
    }
    if (filled == 0) return true;
    for (unsigned l = first; l < perSheet && more; ++l) {
      const RowText& t = g_lv.row;
      char* s = slots + l * SLOT_SIZE;
      size_t n = std::strlen(s);
      if (n >= 2) n -= 2;  // the line goes on
      std::snprintf(s + n, SLOT_SIZE - n, t.kind == RowKind::Marked ? "  %s  %s *\r\n" : "  %s  %s\r\n", t.time,
                    t.freq);
      more = fetch_record(&row, FETCH_RELATIVE, 1, nullptr) >= 0;
    }
    for (unsigned l = first; l < first + filled; ++l) {
      if (interrupted()) return true;
      if (!line(j, slots + l * SLOT_SIZE)) return false;
    }
  }
}

void cleanup(PrintJob& j) {
  win_write_at(&g_lv.viewer, PROGRESS_ROW, PROGRESS_LABEL_COL, "            ", VIEWER_ATTR);
  dos::dos_close(j.prn);
  close_day_file();
}

}  // namespace

int print_table() {
  if (ask_yes_no("Вывести на печать ?"_cp) != ANSWER_YES) return FOCUS_START_DAY;
  day_path_for_start_date();
  int r = open_day_file(0);
  if (r != OPEN_OK) return r;

  // The spooler lists the job by the day it prints, e.g. "Частота 31.12.2026".
  char day[32];
  date_text(g_mgr.viewer.startDate, day, sizeof day);
  std::string title = std::string("Частота ") + day;
  dos::dos_print_title(title.substr(0, title.find_last_not_of(' ') + 1));
  PrintJob j;
  j.prn = dos::dos_create("prn", 0);
  if (j.prn < 0) {
    close_day_file();
    return FOCUS_START_DAY;
  }
  win_write_at(&g_lv.viewer, PROGRESS_ROW, PROGRESS_LABEL_COL, "Печать: "_cp, PROGRESS_ATTR);
  show_progress();

  char* slots = nullptr;
  bool finished = heading(j);
  if (finished) {
    // A later sheet starts on line 2, after its number and an empty line: with fewer
    // lines per sheet a column would never get a record, so those print in one.
    if (g_mgr.settings.linesPerSheet > 2)
      slots = new (std::nothrow) char[size_t(g_mgr.settings.linesPerSheet) * SLOT_SIZE];
    finished = slots ? two_columns(j, slots) : one_column(j);
  }
  if (finished && margin_line(j, "%s--- Конец печати ---\r\n"_cp)) send(j, "\f", 1);
  delete[] slots;
  cleanup(j);
  return FOCUS_START_DAY;
}
