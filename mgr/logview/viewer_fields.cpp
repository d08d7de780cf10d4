/*
 * Moves the log viewer's focus between its table, filter fields and commands, and converts filter
 * values between stored form and text. One field number, 1 to 14, ties it together: it picks the
 * screen position, the row of key moves, the text format and the member to store into. The three
 * focus functions turn an editor, table or mouse result into the next focus value. Stored numbers
 * are not range-checked here except for the frequencies; time_normalise is a separate step for the
 * times.
 */
#include "mgr/logview/viewer_fields.h"

#include <cstdio>

#include "common/freq_record.h"
#include "mgr/shell/number_text.h"
#include "textui/input.h"

const FilterField FILTER_FIELD[FILTER_FIELDS] = {
    {3, 44, 3}, {3, 47, 3}, {3, 50, 5}, {3, 58, 3}, {3, 61, 3}, {3, 64, 5},  {7, 44, 3},
    {7, 47, 3}, {7, 50, 3}, {7, 54, 3}, {7, 57, 3}, {7, 60, 3}, {11, 44, 6}, {11, 54, 6},
};

// The order is a contract: the editor reports an exit key by its index in these lists, and
// focus_after_edit matches on those indexes. Moving an entry means changing its case there too.
const char FIELD_EXIT_CHARS[] = {0x1B, 0x09, 0};
const char FIELD_EXIT_SCANS[] = {SCAN_LEFT, SCAN_RIGHT, SCAN_UP, SCAN_DOWN, SCAN_SHIFT_TAB,
                                 SCAN_F2,   SCAN_F3,    SCAN_F4, 0};

namespace {

// Per field: Left/Shift+Tab, Right/Tab, Up, Down.
struct FieldMoves {
  uint8_t left, right, up, down;
};
// Row f - 1 belongs to field f, and the entries are focus values. Only Left from field 1 reaches
// the table (0). Right from field 6 goes on to the times, which then cycle among 7 to 12, while 13
// and 14 lead to each other sideways.
constexpr FieldMoves FIELD_MOVES[FILTER_FIELDS] = {
    {0, 2, 13, 7}, {1, 3, 13, 7},  {2, 4, 13, 7},  {3, 5, 14, 10},  {4, 6, 14, 10}, {5, 7, 14, 10}, {12, 8, 1, 13},
    {7, 9, 1, 13}, {8, 10, 1, 13}, {9, 11, 4, 13}, {10, 12, 4, 13}, {11, 7, 4, 13}, {14, 14, 7, 1}, {13, 13, 10, 4},
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads up to four digits of a name part; a non-digit ends the number.
unsigned name_number(const char* p, int n) {
  unsigned v = 0;
  for (int i = 0; i < n && is_digit(p[i]); ++i) v = v * 10 + unsigned(p[i] - '0');
  return v;
}

}  // namespace

int focus_after_edit(int field, int result) {
  // Every exit-key case below is negative, so this must come first; a non-negative result is an
  // edit that ended without one of the listed keys.
  if (result >= 0) return FOCUS_TABLE;
  if (field < 1 || field > FILTER_FIELDS) return FOCUS_CLOSE;
  const FieldMoves& m = FIELD_MOVES[field - 1];
  switch (result) {
    case exit_char_result(1):  // Tab
    case exit_scan_result(1):  // Right
      return m.right;
    case exit_scan_result(0):  // Left
    case exit_scan_result(4):  // Shift+Tab
      return m.left;
    case exit_scan_result(2): return m.up;
    case exit_scan_result(3): return m.down;
    case exit_scan_result(5): return FOCUS_PRINT;
    case exit_scan_result(6): return FOCUS_GRAPH;
    case exit_scan_result(7): return FOCUS_EXPORT;
    default: return FOCUS_CLOSE;  // Esc, or a click still to be resolved
  }
}

// The table numbers its exit keys differently from the fields: scan index 2 means print here but
// Up in focus_after_edit, so the two switches cannot share cases.
int focus_after_browse(int result) {
  switch (result) {
    case exit_char_result(0):  // Esc
    case exit_char_result(1):  // Tab
    case exit_scan_result(0):  // Right
    case exit_scan_result(1):  // Left
      return FOCUS_START_DAY;
    case exit_scan_result(2): return FOCUS_PRINT;
    case exit_scan_result(3): return FOCUS_GRAPH;
    case exit_scan_result(4): return FOCUS_EXPORT;
    default: return FOCUS_CLOSE;  // a click outside the table, resolved at the next step
  }
}

int focus_after_click(int hit, int focus, int lastFocus) {
  // Hotspot indexes equal focus values, 0 for the table and 1 to 14 for the fields, so a hit needs
  // no translation.
  if (hit >= 0) return hit;
  if (hit == HIT_NO_CLICK) return focus;
  if (hit == HIT_FRAME) return FOCUS_CLOSE;
  return lastFocus != 0 ? lastFocus : FOCUS_START_DAY;
}

void field_text(const ViewerState& v, const Settings& s, int field, char* out, int size) {
  const unsigned values[12] = {v.startDate.day,    v.startDate.month, v.startDate.year, v.endDate.day,
                               v.endDate.month,    v.endDate.year,    v.startTime.hour, v.startTime.minute,
                               v.startTime.second, v.endTime.hour,    v.endTime.minute, v.endTime.second};
  // The largest period is the lowest frequency, so field 13, under the "min" heading, uses
  // filterMaxPeriod.
  if (field == 13) {
    std::snprintf(out, size, "%.2f", filter_hz(s.filterMaxPeriod));
  } else if (field == 14) {
    std::snprintf(out, size, "%.2f", filter_hz(s.filterMinPeriod));
  } else if (field >= 1 && field <= 12) {
    std::snprintf(out, size, field == 3 || field == 6 ? "%04u" : "%02u", values[field - 1]);
  } else if (size > 0) {
    out[0] = '\0';
  }
}

void field_store(ViewerState* v, Settings* s, int field, const char* text) {
  if (field == 13 || field == 14) {
    // Clamping comes before the conversion, so hz_to_period receives only 25 to 100 Hz, whatever
    // was typed.
    uint16_t p = hz_to_period(clamp_frequency(parse_decimal(text)));
    (field == 13 ? s->filterMaxPeriod : s->filterMinPeriod) = p;
    return;
  }
  const uint16_t n = parse_word(text);
  const uint8_t b = uint8_t(n);  // kept modulo 256, as the field is one byte
  switch (field) {
    case 1: v->startDate.day = b; break;
    case 2: v->startDate.month = b; break;
    case 3: v->startDate.year = n; break;
    case 4: v->endDate.day = b; break;
    case 5: v->endDate.month = b; break;
    case 6: v->endDate.year = n; break;
    case 7: v->startTime.hour = b; break;
    case 8: v->startTime.minute = b; break;
    case 9: v->startTime.second = b; break;
    case 10: v->endTime.hour = b; break;
    case 11: v->endTime.minute = b; break;
    case 12: v->endTime.second = b; break;
    default: break;
  }
}

// With two decimals the 99.999 of period 0 is displayed as 100.00.
double filter_hz(uint16_t period) { return period ? period_to_hz(period) : 99.999; }

double clamp_frequency(double hz) {
  if (!(hz >= 25.0)) return 25.0;  // also text that reads as no number at all ("nan")
  if (hz > 100.0) return 100.0;
  return hz;
}

DayTime time_normalise(DayTime t) {
  if (t.hour > 24) t.hour = 24;
  if (t.minute > 59) t.minute = 59;
  if (t.second > 59) t.second = 59;
  // Relies on the hour already being capped: 27:15:10 becomes 24:15:10 above and 24:00:00 here.
  if (t.hour == 24) t.minute = t.second = 0;
  return t;
}

DayDate date_from_file_name(const char* name) {
  DayDate d{};
  // Counting at most eight characters up to the terminator keeps the fixed offsets 4 and 6 inside
  // short names. "20240315" gives 2024, 3, 15; "202403" gives day 0.
  int len = 0;
  while (len < 8 && name[len]) ++len;
  d.year = uint16_t(name_number(name, len < 4 ? len : 4));
  d.month = len > 4 ? uint8_t(name_number(name + 4, len < 6 ? len - 4 : 2)) : 0;
  d.day = len > 6 ? uint8_t(name_number(name + 6, len - 6)) : 0;
  return d;
}
