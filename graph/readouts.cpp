/*
 * Builds the cursor texts from the view and the column summaries in g_graph. A readout first
 * settles which case applies to the column, then format_case adds the column's time slice and
 * picks the format by scale group and case. While the cursor moves, gaps are filled by
 * interpolation; after a redraw only the column's own values count. Nothing here changes the
 * shared state.
 */
#include "graph/readouts.h"

#include <cstdio>

#include "graph/graph_state.h"
#include "pc/checked_format.h"
#include "pc/cp866.h"

namespace {

// The values index the rows of all four format tables, so the order here and there must stay the
// same.
enum ReadoutCase { TIME_ONLY, NO_VOLTAGE, SINGLE, MAX_NO_MIN, MAX_AND_MIN, NO_DATA };
// The quarter and month groups come first because format_placement_readout tests for both with <=
// GROUP_MONTH.
enum ScaleGroup { GROUP_QUARTER, GROUP_MONTH, GROUP_SECONDS, GROUP_MINUTE };

// Formats by case, one table per scale group; each case passes the whole argument list of
// its group and uses what it shows. The missing slashes before the year are the program's
// own and stay as they are.
using QuarterFormat = PartialFormatOf<int, int, int, int, int, int, int, int, int, int, double, double, double>;
using MonthFormat = PartialFormatOf<int, int, int, int, int, int, int, int, int, int, int, int, int, double, double>;
using SecondsFormat = PartialFormatOf<int, int, int, int, int, int, int, double, double>;
using MinuteFormat = PartialFormatOf<int, int, int, int, double, double>;
constexpr QuarterFormat QUARTER_FORMATS[] = {
    "t=%02d:%02d %02d/%02d%04d - %02d:%02d %02d/%02d%04d (%03.1f час.)"_cp,
    "t=%02d:%02d %02d/%02d%04d - %02d:%02d %02d/%02d%04d (%03.1f час.) Нет Uвх"_cp,
    "t=%02d:%02d %02d/%02d%04d - %02d:%02d %02d/%02d%04d (%03.1f час.) F = %05.02f"_cp,
    "t=%02d:%02d %02d/%02d%04d - %02d:%02d %02d/%02d%04d (%03.1f час.) Fmax = %05.02f Fmin = Нет Uвх"_cp,
    "t=%02d:%02d %02d/%02d%04d - %02d:%02d %02d/%02d%04d (%03.1f час.) Fmax = %05.02f Fmin = %05.02f"_cp,
    "t=%02d:%02d %02d/%02d/%04d - %02d:%02d %02d/%02d/%04d (%03.1f час.) Нет данных"_cp,
};
constexpr MonthFormat MONTH_FORMATS[] = {
    "t=%02d:%02d:%02d %02d/%02d/%04d - %02d:%02d:%02d %02d/%02d/%04d (%d мин.)"_cp,
    "t=%02d:%02d:%02d %02d/%02d%04d - %02d:%02d:%02d %02d/%02d%04d (%d мин.) Нет Uвх"_cp,
    "t=%02d:%02d:%02d %02d/%02d%04d - %02d:%02d:%02d %02d/%02d%04d (%d мин.) F = %05.02f"_cp,
    "t=%02d:%02d:%02d %02d/%02d%04d - %02d:%02d:%02d %02d/%02d%04d (%d мин.) Fmax = %05.02f Fmin = Нет Uвх"_cp,
    "t=%02d:%02d:%02d %02d/%02d%04d - %02d:%02d:%02d %02d/%02d%04d (%d мин.) Fmax = %05.02f Fmin = %05.02f"_cp,
    "t=%02d:%02d:%02d %02d/%02d/%04d - %02d:%02d:%02d %02d/%02d/%04d (%d мин.) Нет данных"_cp,
};
constexpr SecondsFormat SECONDS_FORMATS[] = {
    "t=%02d:%02d:%02d - %02d:%02d:%02d (%d с.)"_cp,
    "t=%02d:%02d:%02d - %02d:%02d:%02d (%d с.) Нет Uвх"_cp,
    "t=%02d:%02d:%02d - %02d:%02d:%02d (%d с.) F = %05.02f"_cp,
    "t=%02d:%02d:%02d - %02d:%02d:%02d (%d с.) Fmax = %05.02f Fmin = Нет Uвх"_cp,
    "t=%02d:%02d:%02d - %02d:%02d:%02d (%d с.) Fmax = %05.02f Fmin = %05.02f"_cp,
    "t=%02d:%02d:%02d - %02d:%02d:%02d (%d с.) Нет данных"_cp,
};
// A column here is a tenth of a second, so only its start is shown, with hundredths, and no end or
// length.
constexpr MinuteFormat MINUTE_FORMATS[] = {
    "t=%02d:%02d:%02d.%02d"_cp,
    "t=%02d:%02d:%02d.%02d Нет Uвх"_cp,
    "t=%02d:%02d:%02d.%02d Fmax = %05.02f"_cp,
    "t=%02d:%02d:%02d.%02d Fmax = %05.02f Fmin = Нет Uвх"_cp,
    "t=%02d:%02d:%02d.%02d Fmax = %05.02f Fmin = %05.02f"_cp,
    "t=%02d:%02d:%02d.%02d Нет данных"_cp,
};

ScaleGroup group_of(int16_t scale) {
  switch (scale) {
    case SCALE_QUARTER: return GROUP_QUARTER;
    case SCALE_MONTH: return GROUP_MONTH;
    case SCALE_MINUTE: return GROUP_MINUTE;
    default: return GROUP_SECONDS;
  }
}

// A max of -1 marks a column without records. The range test comes first, so cursor columns beyond
// the table are never used as an index.
bool has_records(int column) { return column >= 0 && column < COLUMNS && g_graph.columns[column].max != -1.0f; }

// The text of one case, with the values it needs (passed always, used as the format says).
void format_case(char* out, int size, int column, ReadoutCase which, float fmax, float fmin) {
  ColumnSlice s = column_slice(column);
  const DateTime &a = s.t1, &b = s.t2;
  ScaleGroup g = group_of(g_graph.view.scale);
  double hi = fmax, lo = fmin;
  // SINGLE shows one value; MAX_NO_MIN only the maximum.
  switch (g) {
    // Hours keep a fraction: a 90-day quarter has 90 * 14400 = 1296000 cs per column, which is
    // 12960 s or 3.6 hours.
    case GROUP_QUARTER:
      checked_snprintf(out, size_t(size), QUARTER_FORMATS[which], a.hour, a.minute, a.day, a.month, a.year, b.hour,
                       b.minute, b.day, b.month, b.year, s.secs / 3600.0, hi, lo);
      break;
    // Minutes are cut to whole ones: a 31-day month gives 446400 cs, or 4464 s, shown as 74.
    case GROUP_MONTH:
      checked_snprintf(out, size_t(size), MONTH_FORMATS[which], a.hour, a.minute, a.second, a.day, a.month, a.year,
                       b.hour, b.minute, b.second, b.day, b.month, b.year, int(s.secs / 60), hi, lo);
      break;
    case GROUP_SECONDS:
      checked_snprintf(out, size_t(size), SECONDS_FORMATS[which], a.hour, a.minute, a.second, b.hour, b.minute,
                       b.second, int(s.secs), hi, lo);
      break;
    case GROUP_MINUTE:
      checked_snprintf(out, size_t(size), MINUTE_FORMATS[which], a.hour, a.minute, a.second, a.hundredths, hi, lo);
      break;
  }
}

}  // namespace

// The column must not be negative, since the cast would turn it into a huge offset; the readouts
// return on -1 before coming here. Columns past the table still get a valid slice.
ColumnSlice column_slice(int column) {
  const GraphView& v = g_graph.view;
  ColumnSlice s;
  s.t1 = offset_by_centiseconds(uint32_t(column) * v.cs_per_column, v.start);
  s.t2 = offset_by_centiseconds(v.cs_per_column, s.t1);
  // Whole seconds only: 600 cs gives 6, while the 10 cs of the minute scale gives 0, which its
  // formats do not show.
  s.secs = v.cs_per_column / 100;
  return s;
}

void moving_values(int column, float* fmax, float* fmin) {
  if (has_records(column)) {
    *fmax = g_graph.columns[column].max;
    *fmin = g_graph.columns[column].min;
    return;
  }
  *fmax = *fmin = -1.0f;
  int li = column - 1;
  while (li >= 0 && !has_records(li)) --li;
  if (li < 0) return;
  int ri = column + 1;
  while (ri < COLUMNS && !has_records(ri)) ++ri;
  if (ri >= COLUMNS) return;
  // The gap is bridged from the last value on its left to the first value on its right, the two
  // readings nearest to it in time.
  float left = g_graph.columns[li].last, right = g_graph.columns[ri].first;
  float f;
  // Both slopes are taken as positive and counted from the lower end. With 50.4 in column 10 and
  // 50.0 in column 14, column 11 gives 50.0 + 0.1 * 3 = 50.3.
  if (left == right)
    f = left;
  else if (left > right)
    f = right + ((left - right) / float(ri - li)) * float(ri - column);
  else
    f = left + ((right - left) / float(ri - li)) * float(column - li);
  *fmax = *fmin = f;
}

void format_moving_readout(char* out, int size, int column) {
  if (column == -1) {
    out[0] = '\0';
    return;
  }
  float fmax, fmin;
  moving_values(column, &fmax, &fmin);
  ReadoutCase which;
  // The order of the tests matters: -1 and 0 in both values are special marks and would otherwise
  // be caught by the equality test and printed as a frequency. A zero minimum alone means the
  // voltage was missing for part of the column.
  if (fmax == -1.0f && fmin == -1.0f)
    which = TIME_ONLY;
  else if (fmax == 0.0f && fmin == 0.0f)
    which = NO_VOLTAGE;
  else if (fmax == fmin)
    which = SINGLE;
  else if (fmin == 0.0f)
    which = MAX_NO_MIN;
  else
    which = MAX_AND_MIN;
  format_case(out, size, column, which, fmax, fmin);
}

// Unlike the moving readout this never interpolates, and it prints maximum and minimum even when
// they are equal.
void format_placement_readout(char* out, int size, int column) {
  if (column == -1) {
    out[0] = '\0';
    return;
  }
  // Columns 600 and 601 lie beyond the table: they have no records.
  bool empty = !has_records(column);
  // At the quarter and month scales a column with a maximum but a count of 0 is also reported as
  // having no data.
  if (!empty && group_of(g_graph.view.scale) <= GROUP_MONTH) empty = g_graph.columns[column].count == 0;
  if (empty) {
    // The zeros only fill the argument list; the NO_DATA formats do not show them.
    format_case(out, size, column, NO_DATA, 0, 0);
    return;
  }
  const ColumnSummary& c = g_graph.columns[column];
  format_case(out, size, column, MAX_AND_MIN, c.max, c.min);
}

void format_row_label(char* out, int size, int row) {
  const GraphView& v = g_graph.view;
  if (row == -1) {
    out[0] = '\0';
    return;
  }
  // Rows count upwards from the bottom of the view: row 150 at 0.01 Hz per pixel over 49 Hz is
  // 50.50. The finer the step, the more decimals are printed, from two to four, so that
  // neighbouring rows can be told apart.
  float f = float(row) * v.hz_per_pixel + v.view_min_hz;
  std::snprintf(out, size_t(size),
                v.hz_per_pixel >= 0.01f    ? "f=%05.02f"
                : v.hz_per_pixel >= 0.005f ? "f=%06.03f"
                                           : "f=%07.04f",
                double(f));
}
