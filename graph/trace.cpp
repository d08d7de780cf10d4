/*
 * Draws the frequency curve over the plot, with the overall extremes as text above it. Columns are
 * taken left to right: connect joins the previous value to the column's first one, and stroke
 * covers the column's range when it holds several records. A state byte of zone and limit band
 * travels with each point and decides clipping and colour. The graphics position and colour carry
 * over between calls, so the drawing order matters.
 */
#include "graph/trace.h"

#include <cstdio>

#include "graph/graph_state.h"
#include "graph/scale.h"
#include "pc/checked_format.h"
#include "pc/cp866.h"

using namespace gfx;

namespace {

constexpr int EXTREMES_X = 120, EXTREMES_Y = 100;
constexpr int DATES_X = 240, DATES_Y = 112;

struct Pt {
  int32_t x, y;
};

// Where the segment from p to (x, y) meets row r.
int32_t crossing(Pt p, int32_t x, int32_t y, int32_t r) {
  // A level segment has no single crossing and would divide by zero, so its middle is taken.
  if (y == p.y) return (p.x + x) / 2;
  // The result is cut to a whole pixel: from (100, 400) to (104, 440), row 425 is met at 100 + 25
  // * 4 / 40 = 102.
  return int32_t(p.x + int64_t(r - p.y) * (x - p.x) / (y - p.y));
}

uint8_t colour_of_band(uint8_t band) { return band == BAND_WITHIN ? GREEN : YELLOW; }

bool limit_visible(float limit) {
  const GraphView& v = g_graph.view;
  return limit >= v.view_min_hz && limit <= v.view_max_hz;
}

// The connecting line from the previous point p (state byte prev) to (x, y) (byte cur).
void connect(Pt p, uint8_t prev, uint8_t cur, int32_t x, int32_t y) {
  const GraphView& v = g_graph.view;
  const uint8_t pz = prev & 0xF0, cz = cur & 0xF0, pb = prev & 0x0F, cb = cur & 0x0F;
  bool crossesPlot = (pz == ZONE_ABOVE && cz == ZONE_BELOW) || (pz == ZONE_BELOW && cz == ZONE_ABOVE);
  // With neither end inside, only a segment running from one side of the plot to the other is
  // visible.
  if (pz != ZONE_INSIDE && cz != ZONE_INSIDE && !crossesPlot) return;

  // A previous point inside the plot matches no branch: the line goes on from the position and
  // colour the last drawing left.
  if (prev == 0) {
    move_to(x, y);  // the first point (current inside, by the test above)
    set_color(colour_of_band(cb));
  } else if (pz == ZONE_BELOW) {
    move_to(crossing(p, x, y, PLOT_BOTTOM), PLOT_BOTTOM);
    // The segment enters at the plot's edge, so its first colour depends on whether the edge
    // frequency lies between the limits, not on the hidden point.
    bool within = v.lower_limit_hz < v.view_min_hz && v.view_min_hz < v.upper_limit_hz;
    set_color(within ? GREEN : YELLOW);
  } else if (pz == ZONE_ABOVE) {
    move_to(crossing(p, x, y, PLOT_TOP), PLOT_TOP);
    bool within = v.lower_limit_hz < v.view_max_hz && v.view_max_hz < v.upper_limit_hz;
    set_color(within ? GREEN : YELLOW);
  }

  // Draws up to the limit in the old colour before switching. A limit outside the view is skipped,
  // as its row is off the plot.
  auto cross_limit = [&](float limit, int32_t row, uint8_t colourAfter) {
    if (!limit_visible(limit)) return;
    line_to(crossing(p, x, y, row), row);
    set_color(colourAfter);
  };
  // Entering the band is handled before leaving it, so a rise from below to above turns green at
  // the lower limit and yellow at the upper one.
  if (pb == BAND_BELOW && (cb == BAND_WITHIN || cb == BAND_ABOVE))
    cross_limit(v.lower_limit_hz, v.lower_limit_y, GREEN);
  else if (pb == BAND_ABOVE && (cb == BAND_WITHIN || cb == BAND_BELOW))
    cross_limit(v.upper_limit_hz, v.upper_limit_y, GREEN);
  if ((pb == BAND_BELOW || pb == BAND_WITHIN) && cb == BAND_ABOVE)
    cross_limit(v.upper_limit_hz, v.upper_limit_y, YELLOW);
  else if ((pb == BAND_ABOVE || pb == BAND_WITHIN) && cb == BAND_BELOW)
    cross_limit(v.lower_limit_hz, v.lower_limit_y, YELLOW);

  if (cz == ZONE_INSIDE)
    line_to(x, y);
  else if (cz == ZONE_BELOW)
    line_to(crossing(p, x, y, PLOT_BOTTOM), PLOT_BOTTOM);
  else
    line_to(crossing(p, x, y, PLOT_TOP), PLOT_TOP);
}

// The vertical stroke from the highest to the lowest value of a column.
void stroke(int32_t x, const ColumnSummary& c) {
  const GraphView& v = g_graph.view;
  int32_t top = frequency_to_y(c.max), bottom = frequency_to_y(c.min);
  // Rows grow downwards, so the maximum has the smaller row. Strokes wholly outside the plot are
  // dropped before clipping.
  if (!(top < PLOT_BOTTOM && bottom > PLOT_TOP)) return;
  if (top < PLOT_TOP) top = PLOT_TOP;
  if (bottom > PLOT_BOTTOM) bottom = PLOT_BOTTOM;
  move_to(x, top);
  set_color(top < v.upper_limit_y || top > v.lower_limit_y ? YELLOW : GREEN);
  // The upper limit is met first on the way down. With limits at rows 225 and 325, a stroke from
  // 200 to 350 is yellow to 225, green to 325 and yellow to the end.
  if (top <= v.upper_limit_y && v.upper_limit_y <= bottom) {
    line_to(x, v.upper_limit_y);
    set_color(GREEN);
  }
  if (top <= v.lower_limit_y && v.lower_limit_y <= bottom) {
    line_to(x, v.lower_limit_y);
    set_color(YELLOW);
  }
  line_to(x, bottom);
}

void format_frequency(char* out, int size, float f) {
  if (f == 0.0f)
    std::snprintf(out, size_t(size), "%s", "Нет Uвх"_cp);
  else
    std::snprintf(out, size_t(size), "%05.2f%s", double(f), "Гц"_cp);
}

}  // namespace

// A value exactly on a limit counts as within.
uint8_t frequency_band(float f) {
  const GraphView& v = g_graph.view;
  if (f > v.upper_limit_hz) return BAND_ABOVE;
  if (f < v.lower_limit_hz) return BAND_BELOW;
  return BAND_WITHIN;
}

uint8_t row_zone(int32_t y) {
  if (y > PLOT_BOTTOM) return ZONE_BELOW;
  if (y < PLOT_TOP) return ZONE_ABOVE;
  return ZONE_INSIDE;
}

void format_extremes(char* line, int lineSize, char* dates, int datesSize) {
  const GraphView& v = g_graph.view;
  if (g_graph.recordsLoaded == 0) {
    // Nothing loaded: say so rather than show the reset values as if they were readings.
    std::snprintf(line, size_t(lineSize), "%s", "Нет данных"_cp);
    dates[0] = '\0';
    return;
  }
  char maxText[24], minText[24];
  format_frequency(maxText, sizeof maxText, v.overall_max);
  format_frequency(minText, sizeof minText, v.overall_min);
  const DateTime &a = v.overall_max_at, &b = v.overall_min_at;
  checked_snprintf(line, size_t(lineSize), "Fmax=%s в %02d:%02d:%02d.%02d, Fmin=%s в %02d:%02d:%02d.%02d"_cp, maxText,
                   a.hour, a.minute, a.second, a.hundredths, minText, b.hour, b.minute, b.second, b.hundredths);
  std::snprintf(dates, size_t(datesSize), "%02d-%02d-%04d                  %02d-%02d-%04d", a.day, a.month, a.year,
                b.day, b.month, b.year);
}

void draw_extremes() {
  char line[TEXT_LINE_MAX + 1], dates[TEXT_LINE_MAX + 1];
  format_extremes(line, sizeof line, dates, sizeof dates);
  set_color(WHITE);
  set_text_style(HORIZ_DIR, 1);
  set_text_justify(LEFT_TEXT, TOP_TEXT);
  out_text_xy(EXTREMES_X, EXTREMES_Y, line);
  out_text_xy(DATES_X, DATES_Y, dates);
}

void draw_trace() {
  draw_extremes();
  uint16_t state = 0;
  Pt prev{0, 0};
  for (int i = 0; i < COLUMNS; ++i) {
    const ColumnSummary& c = g_graph.columns[i];
    if (c.count == 0) continue;
    int32_t x = PLOT_LEFT + i;
    int32_t y = frequency_to_y(c.first);
    // The previous point's byte moves to the high half and the current one fills the low half.
    // Empty columns skip this, so the next column with records is joined across the gap.
    state = uint16_t(state << 8 | frequency_band(c.first) | row_zone(y));
    connect(prev, uint8_t(state >> 8), uint8_t(state), x, y);
    prev = Pt{x, y};
    if (c.count > 1) {
      stroke(x, c);
      // The stroke ends at the minimum, but the next connection must start from the last value, so
      // point, colour and state are all set again.
      prev = Pt{x, frequency_to_y(c.last)};
      set_color(YELLOW);
      uint8_t band = frequency_band(c.last);
      if (band == BAND_WITHIN) set_color(GREEN);
      uint8_t zone = row_zone(prev.y);
      state = uint16_t(band | zone);
      // No move is needed for a point outside, because connect then starts at the plot's edge
      // itself.
      if (zone == ZONE_INSIDE) move_to(prev.x, prev.y);
    }
  }
}
