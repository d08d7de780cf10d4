// The viewer's fields: key transitions, value conversions, normalisation, names to dates.
#include <gtest/gtest.h>

#include "mgr/logview/calendar.h"
#include "mgr/logview/viewer_fields.h"
#include "textui/input.h"

namespace {

enum Key { LEFT, RIGHT, UP, DOWN, SHIFT_TAB, TAB, F2, F3, F4, ESC, ENTER, CLICK };

// Stands in for the field editor by giving the result code it would return for a key. The argument
// of exit_char_result or exit_scan_result is the key's position in FIELD_EXIT_CHARS or
// FIELD_EXIT_SCANS, so this switch must change together with those lists. CLICK takes the default
// branch.
int result_of(Key k) {
  switch (k) {
    case ESC: return exit_char_result(0);
    case TAB: return exit_char_result(1);
    case LEFT: return exit_scan_result(0);
    case RIGHT: return exit_scan_result(1);
    case UP: return exit_scan_result(2);
    case DOWN: return exit_scan_result(3);
    case SHIFT_TAB: return exit_scan_result(4);
    case F2: return exit_scan_result(5);
    case F3: return exit_scan_result(6);
    case F4: return exit_scan_result(7);
    case ENTER: return 2;
    default: return RESULT_CLICK_OUTSIDE;
  }
}

// The order of these strings matters as much as their content. Scan code 4Bh (Left) at index 0 and
// 3Eh (F4) at index 7 are what make result_of() name the right keys; inserting a key in the middle
// would shift all later results.
TEST(ViewerFields, EditorKeyListsMatchTheResultCodes) {
  EXPECT_STREQ(FIELD_EXIT_CHARS, "\x1b\t");
  EXPECT_STREQ(FIELD_EXIT_SCANS, "\x4b\x4d\x48\x50\x0f\x3c\x3d\x3e");
}

TEST(ViewerFields, ArrowsAndTabsMoveBetweenTheFields) {
  // field: Left/Shift+Tab, Right/Tab, Up, Down
  const int moves[14][4] = {{0, 2, 13, 7},   {1, 3, 13, 7},  {2, 4, 13, 7},  {3, 5, 14, 10}, {4, 6, 14, 10},
                            {5, 7, 14, 10},  {12, 8, 1, 13}, {7, 9, 1, 13},  {8, 10, 1, 13}, {9, 11, 4, 13},
                            {10, 12, 4, 13}, {11, 7, 4, 13}, {14, 14, 7, 1}, {13, 13, 10, 4}};
  // Fields are numbered from 1, so field f uses row f - 1. Field 12 goes right to 7 and field 7
  // goes left to 12, closing a ring, yet field 6 also goes right to 7, so Left does not always
  // undo Right. Fields 13 and 14 lead to each other in both directions.
  for (int f = 1; f <= 14; ++f) {
    SCOPED_TRACE(f);
    const int* m = moves[f - 1];
    EXPECT_EQ(focus_after_edit(f, result_of(LEFT)), m[0]);
    EXPECT_EQ(focus_after_edit(f, result_of(SHIFT_TAB)), m[0]);
    EXPECT_EQ(focus_after_edit(f, result_of(RIGHT)), m[1]);
    EXPECT_EQ(focus_after_edit(f, result_of(TAB)), m[1]);
    EXPECT_EQ(focus_after_edit(f, result_of(UP)), m[2]);
    EXPECT_EQ(focus_after_edit(f, result_of(DOWN)), m[3]);
  }
}

TEST(ViewerFields, EveryFieldActsOnEnterFunctionKeysEscAndClicks) {
  const struct {
    Key key;
    int focus;
  } cases[] = {{ENTER, FOCUS_TABLE}, {F2, FOCUS_PRINT},  {F3, FOCUS_GRAPH},
               {F4, FOCUS_EXPORT},   {ESC, FOCUS_CLOSE}, {CLICK, FOCUS_CLOSE}};
  for (int f = 1; f <= 14; ++f)
    for (const auto& c : cases) EXPECT_EQ(focus_after_edit(f, result_of(c.key)), c.focus) << f << " " << c.key;
  EXPECT_EQ(focus_after_edit(3, 0), FOCUS_TABLE);  // Enter on an emptied field
}

// The scan indices here belong to the table's exit list, not to the field editor's. In the list
// that the fixture's browse() passes, 0 is Right, 1 is Left and 2 to 4 are F2 to F4, so index 2
// does not mean Up as it does in result_of().
TEST(ViewerFields, TableResultsLeadBackToTheFieldsOrToTheActions) {
  const struct {
    int result, focus;
  } cases[] = {{exit_char_result(0), 1},  {exit_char_result(1), 1},  {exit_scan_result(0), 1},
               {exit_scan_result(1), 1},  {exit_scan_result(2), 18}, {exit_scan_result(3), 19},
               {exit_scan_result(4), 20}, {RESULT_CLICK_OUTSIDE, 17}};
  for (const auto& c : cases) EXPECT_EQ(focus_after_browse(c.result), c.focus) << c.result;
}

TEST(ViewerFields, ClicksChooseTheFocus) {
  const struct {
    int hit, focus, lastFocus, expected;
  } cases[] = {
      {-1, 5, 5, 5},    // no click: unchanged
      {0, 5, 5, 0},     // the table
      {9, 17, 5, 9},    // a field
      {-4, 17, 5, 17},  // the window frame closes
      {-3, 17, 5, 5},   // nothing: the field edited before
      {-3, 17, 0, 1},   // nothing after the table: the start day
      {-2, 17, 12, 12},
  };
  // Negative hits are not fields: -1 keeps the current focus, -4 gives 17, and -2 and -3 return to
  // the last focus. A last focus of 0 becomes 1 in the -3 case.
  for (const auto& c : cases) EXPECT_EQ(focus_after_click(c.hit, c.focus, c.lastFocus), c.expected) << c.hit;
}

TEST(ViewerFields, FieldTextsAndStoredValues) {
  ViewerState v;
  Settings s{};
  // Periods are in microseconds, so the longest period is the lowest frequency: 1000000 / 21278 is
  // 46.997, shown in field 13 as "47.00", and 20000 is shown in field 14 as "50.00".
  s.filterMaxPeriod = 21278;
  s.filterMinPeriod = 20000;
  v.startDate = DayDate{1997, 5, 3};
  v.endTime = DayTime{24, 0, 0};
  char t[16];
  const struct {
    int field;
    const char* text;
  } shown[] = {{1, "05"}, {2, "03"}, {3, "1997"}, {10, "24"}, {12, "00"}, {13, "47.00"}, {14, "50.00"}};
  for (const auto& c : shown) {
    field_text(v, s, c.field, t, sizeof t);
    EXPECT_STREQ(t, c.text) << c.field;
  }

  field_store(&v, &s, 1, "300");  // one byte: 300 mod 256
  EXPECT_EQ(v.startDate.day, 44);
  field_store(&v, &s, 3, "2024");
  EXPECT_EQ(v.startDate.year, 2024);
  field_store(&v, &s, 8, "");
  EXPECT_EQ(v.startTime.minute, 0);
  // Digits count up to the first other character, so "7x" stores 7.
  field_store(&v, &s, 11, "7x");
  EXPECT_EQ(v.endTime.minute, 7);

  // The frequency is held between 25 and 100 Hz, hence 40000 for "20" and 10000 for "120"; text
  // without a number ends at the lower limit. The division is cut off, not rounded: 1000000 / 47
  // is 21276.6 and gives 21276.
  const struct {
    const char* text;
    uint16_t period;
  } freqs[] = {{"20", 40000},  {"120", 10000}, {"", 40000},     {"abc", 40000},
               {"nan", 40000}, {"inf", 10000}, {"49.2", 20325}, {"47", 21276}};
  for (const auto& c : freqs) {
    field_store(&v, &s, 13, c.text);
    EXPECT_EQ(s.filterMaxPeriod, c.period) << c.text;
  }
  field_store(&v, &s, 14, "50");
  EXPECT_EQ(s.filterMinPeriod, 20000);
}

// Excess minutes and seconds are cut to 59 and not carried into the hour: 12:75:61 becomes
// 12:59:59. An hour of 24 is valid only as 24:00:00, so 24:30:00 loses its minutes.
TEST(ViewerFields, TimesAreClamped) {
  const struct {
    DayTime in, out;
  } cases[] = {{{25, 10, 10}, {24, 0, 0}},
               {{12, 75, 61}, {12, 59, 59}},
               {{24, 30, 0}, {24, 0, 0}},
               {{23, 59, 59}, {23, 59, 59}},
               {{0, 0, 0}, {0, 0, 0}}};
  for (const auto& c : cases) {
    DayTime t = time_normalise(c.in);
    EXPECT_EQ(t.hour, c.out.hour);
    EXPECT_EQ(t.minute, c.out.minute);
    EXPECT_EQ(t.second, c.out.second);
  }
}

// Days and months carry over in both directions: day 0 of March 2000 is 29 February, and day 255
// counted from 1 January 1997 is 12 September (243 days to the end of August, plus 12). Years
// outside 1980 to 2107 give the first or last day of that range.
TEST(ViewerCalendar, DatesRollOverAndStayInTheDosRange) {
  const struct {
    DayDate in, out;  // {year, day, month}
  } cases[] = {
      {{1997, 31, 4}, {1997, 1, 5}},  {{1997, 25, 10}, {1997, 25, 10}}, {{2024, 30, 2}, {2024, 1, 3}},
      {{2023, 29, 2}, {2023, 1, 3}},  {{2000, 29, 2}, {2000, 29, 2}},   {{1900 + 100, 0, 3}, {2000, 29, 2}},
      {{1997, 1, 13}, {1998, 1, 1}},  {{1997, 15, 0}, {1996, 15, 12}},  {{1997, 255, 1}, {1997, 12, 9}},
      {{1997, 32, 12}, {1998, 1, 1}}, {{0, 1, 1}, {1980, 1, 1}},        {{9999, 1, 1}, {2107, 31, 12}},
      {{1980, 1, 1}, {1980, 1, 1}},   {{2107, 31, 12}, {2107, 31, 12}},
  };
  for (const auto& c : cases) {
    // The last second of the day is passed in to show that the time of day does not push the date
    // into the next one.
    DayDate d = date_normalise(c.in, 23, 59, 59);
    EXPECT_EQ(d.year, c.out.year) << c.in.day << "." << int(c.in.month) << "." << c.in.year;
    EXPECT_EQ(d.month, c.out.month) << c.in.day << "." << int(c.in.month) << "." << c.in.year;
    EXPECT_EQ(d.day, c.out.day) << c.in.day << "." << int(c.in.month) << "." << c.in.year;
  }
}

TEST(ViewerCalendar, SecondsSince1970) {
  EXPECT_EQ(date_to_seconds(DayDate{1970, 1, 1}, 0, 0, 0), 0);
  EXPECT_EQ(date_to_seconds(DayDate{1997, 25, 10}, 12, 0, 0), 877780800);
  // Here -1 is a real answer, one second before the epoch, and not an error mark.
  EXPECT_EQ(date_to_seconds(DayDate{1969, 31, 12}, 23, 59, 59), -1);
  DayDate d = seconds_to_date(951782400);  // 29 February 2000
  EXPECT_EQ(d.day, 29);
  EXPECT_EQ(d.month, 2);
  EXPECT_EQ(d.year, 2000);
}

// Characters 1 to 4 are read as the year, 5 and 6 as the month, 7 and 8 as the day, each up to its
// first non-digit. So "19a71025" gives year 19 but month 10 and day 25, and "1997x025" gives month
// 0.
TEST(ViewerFields, DatesFromDayFileNames) {
  const struct {
    const char* name;
    DayDate date;
  } cases[] = {{"19971025.frq", {1997, 25, 10}},
               {"20261221.FRQ", {2026, 21, 12}},
               {"data.frq", {0, 0, 0}},
               {"1997x025.frq", {1997, 25, 0}},
               {"19a71025.frq", {19, 25, 10}},
               {"1997.frq", {1997, 0, 0}},
               {"", {0, 0, 0}}};
  for (const auto& c : cases) {
    DayDate d = date_from_file_name(c.name);
    EXPECT_EQ(d.year, c.date.year) << c.name;
    EXPECT_EQ(d.month, c.date.month) << c.name;
    EXPECT_EQ(d.day, c.date.day) << c.name;
  }
}

}  // namespace
