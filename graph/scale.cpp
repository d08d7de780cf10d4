#include "graph/scale.h"

#include <cstdio>

#include "graph/graph_state.h"
#include "pc/checked_format.h"
#include "pc/cp866.h"

namespace {

struct ScaleRule {
  int16_t scale;
  uint64_t unit;  // s / unit <= limit picks the scale
  uint64_t limit;
};

// The first rule that holds picks the scale; a range of 93 days or more matches none.
constexpr ScaleRule RULES[] = {
    {SCALE_MINUTE, 6000, 1},    {SCALE_TEN_MINUTES, 60000, 1}, {SCALE_HOUR, 360000, 1},
    {SCALE_DAY, CS_PER_DAY, 1}, {SCALE_MONTH, CS_PER_DAY, 31}, {SCALE_QUARTER, CS_PER_DAY, 92},
};

// Titles by scale: from SCALE_QUARTER with a date, from SCALE_DAY with a time and a date.
constexpr FormatOf<int, int, int> DATE_TITLES[] = {
    "Квартальный график изменения частоты с %02d/%02d/%04d"_cp,
    "Месячный график изменения частоты с %02d/%02d/%04d"_cp,
};
constexpr FormatOf<int, int, int, int, int, int> TIME_TITLES[] = {
    "Суточный график изменения частоты с %02d:%02d:%02d %02d/%02d/%04d"_cp,
    "Часовой график изменения частоты с %02d:%02d:%02d %02d/%02d/%04d"_cp,
    "10-ти минутный график изменения частоты с %02d:%02d:%02d %02d/%02d/%04d"_cp,
};
constexpr FormatOf<int, int, int, int, int, int, int> MINUTE_TITLE =
    "Минутный график изменения частоты с %02d:%02d:%02d.%02d %02d/%02d/%04d"_cp;

// Days from t to the same day n months later (the month of a copy moved, the day kept).
int32_t days_in_months(const DateTime& t, int months) {
  DateTime later = t;
  int m = t.month + months;
  later.year = uint16_t(t.year + (m - 1) / 12);
  later.month = uint8_t((m - 1) % 12 + 1);
  return day_number(later) - day_number(t);
}

void clear_time(DateTime* t) { t->hour = t->minute = t->second = t->hundredths = 0; }

}  // namespace

int choose_scale(const DateTime& start, const DateTime& end) {
  int32_t ns = day_number(start), ne = day_number(end);
  if (ns > ne) return -1;
  // 64 bits: a range of more than 497 days must not wrap into a short one.
  int64_t s = int64_t(ne - ns) * CS_PER_DAY + int64_t(time_of_day_cs(end)) - int64_t(time_of_day_cs(start));
  if (s < 0) return -1;
  for (const ScaleRule& r : RULES) {
    if (uint64_t(s) / r.unit <= r.limit) {
      g_graph.view.scale = r.scale;
      g_graph.view.start = start;
      setup_scale();
      return 0;
    }
  }
  return -1;
}

void setup_scale() {
  GraphView& v = g_graph.view;
  DateTime& t = v.start;
  v.step = DateTime{};
  switch (v.scale) {
    case SCALE_QUARTER:
      clear_time(&t);
      // Days 2..9 would round to day 0, the last day of the month before: start on the 1st.
      t.day = t.day < 10 ? 1 : uint8_t(t.day / 10 * 10);
      v.cs_per_column = uint32_t(days_in_months(t, 3)) * 14400;
      v.step.day = 10;
      break;
    case SCALE_MONTH:
      clear_time(&t);
      v.cs_per_column = uint32_t(days_in_months(t, 1)) * 14400;
      v.step.day = 1;
      break;
    case SCALE_DAY:
      t.minute = t.second = t.hundredths = 0;
      v.cs_per_column = 14400;
      v.step.hour = 1;
      break;
    case SCALE_HOUR:
      t.minute = uint8_t(t.minute / 10 * 10);
      t.second = t.hundredths = 0;
      v.cs_per_column = 600;
      v.step.minute = 10;
      break;
    case SCALE_TEN_MINUTES:
      t.second = t.hundredths = 0;
      v.cs_per_column = 100;
      v.step.minute = 1;
      break;
    default:  // SCALE_MINUTE
      t.hundredths = 0;
      t.second = uint8_t(t.second / 10 * 10);
      v.cs_per_column = 10;
      v.step.second = 10;
      break;
  }
}

void round_to_grid(int16_t scale, DateTime* t) {
  switch (scale) {
    case SCALE_QUARTER:
      clear_time(t);
      t->day = uint8_t(t->day / 10 * 10);
      break;
    case SCALE_MONTH: clear_time(t); break;
    case SCALE_DAY: t->minute = t->second = t->hundredths = 0; break;
    case SCALE_HOUR:
      t->minute = uint8_t(t->minute / 10 * 10);
      t->second = t->hundredths = 0;
      break;
    case SCALE_TEN_MINUTES: t->second = t->hundredths = 0; break;
    default:
      t->hundredths = 0;
      t->second = uint8_t(t->second / 10 * 10);
      break;
  }
}

int32_t frequency_to_y(float f) {
  const GraphView& v = g_graph.view;
  double rows = (double(f) * 100 - double(v.view_min_hz) * 100) / double(v.hz_per_pixel);
  // Frequencies of broken records (period 1 is a megahertz) stay far off the plot
  // without overflowing the row arithmetic of the trace.
  constexpr double LIMIT = 1e8;
  if (rows > LIMIT) rows = LIMIT;
  if (rows < -LIMIT) rows = -LIMIT;
  return PLOT_BOTTOM - int32_t(rows) / 100;
}

void format_scale_title(char* out, int size) {
  const GraphView& v = g_graph.view;
  const DateTime& t = v.start;
  int s = v.scale >= SCALE_QUARTER && v.scale <= SCALE_MINUTE ? int(v.scale) : int(SCALE_DAY);
  if (s <= SCALE_MONTH)
    checked_snprintf(out, size_t(size), DATE_TITLES[s - SCALE_QUARTER], t.day, t.month, t.year);
  else if (s < SCALE_MINUTE)
    checked_snprintf(out, size_t(size), TIME_TITLES[s - SCALE_DAY], t.hour, t.minute, t.second, t.day, t.month, t.year);
  else
    checked_snprintf(out, size_t(size), MINUTE_TITLE, t.hour, t.minute, t.second, t.hundredths, t.day, t.month, t.year);
}

void format_frequency_label(char* out, int size, float value, float hzPerPixel) {
  if (hzPerPixel >= 0.01f) {
    std::snprintf(out, size_t(size), "%02.0f", double(value));
    return;
  }
  long a = long(value * 100);
  long b = long(value * 10) * 10;
  if (a == b)
    std::snprintf(out, size_t(size), "%04.01f", double(value));
  else
    std::snprintf(out, size_t(size), ".%02ld", a - (b / 100) * 100);
}

void format_grid_labels(char labels[FREQ_LABELS][FREQ_LABEL_SIZE]) {
  const GraphView& v = g_graph.view;
  float value = v.view_min_hz;
  for (int i = 0; i < FREQ_LABELS; ++i) {
    format_frequency_label(labels[i], FREQ_LABEL_SIZE, value, v.hz_per_pixel);
    value = value + 100 * v.hz_per_pixel;  // rounded to single precision at every step
  }
}
