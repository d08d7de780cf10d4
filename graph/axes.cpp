/*
 * Draws the fixed part of the graph screen from the view in g_graph: titles, frequency grid, limit
 * lines and time grid. Colour and text justification are shared drawing state, so the helpers set
 * what they need and go back to dark grey after each label. Later parts paint over earlier ones,
 * which makes the order in draw_axes visible where lines cross.
 */
#include "graph/axes.h"

#include <cstdio>
#include <initializer_list>

#include "graph/graph_state.h"
#include "graph/scale.h"

using namespace gfx;

namespace {

constexpr int TITLE_Y = 60;
constexpr int SCALE_TITLE_Y = 80;
constexpr int FREQ_LABEL_X = 34;
constexpr int TIME_LABEL_Y = 429;

void draw_frequency_grid() {
  char labels[FREQ_LABELS][FREQ_LABEL_SIZE];
  format_grid_labels(labels);
  int label = 0;
  set_color(DARKGRAY);
  for (int y = PLOT_BOTTOM; y >= PLOT_TOP; y -= 10) {
    // Distance from PLOT_TOP decides the row: multiples of 50 get a solid line, multiples of 100 a
    // label as well, the rest dots.
    if ((y - PLOT_TOP) % 50 != 0) {
      draw_dotted_row(y);
      continue;
    }
    line(PLOT_LEFT, y, PLOT_RIGHT, y);
    if ((y - PLOT_TOP) % 100 != 0) continue;
    set_text_justify(RIGHT_TEXT, VCENTER_TEXT);
    set_color(WHITE);
    // Rows run from the bottom up, so labels must be in that order too; label moves on only at a
    // labelled row.
    out_text_xy(FREQ_LABEL_X, y, labels[label++]);
    set_color(DARKGRAY);
  }
}

void draw_limit_lines() {
  GraphView& v = g_graph.view;
  // The rows are stored in the view even when they fall outside the plot and no line is drawn.
  v.upper_limit_y = frequency_to_y(v.upper_limit_hz);
  v.lower_limit_y = frequency_to_y(v.lower_limit_hz);
  set_color(LIGHTMAGENTA);
  for (int32_t y : {v.upper_limit_y, v.lower_limit_y})
    if (y >= PLOT_TOP && y <= PLOT_BOTTOM) draw_dotted_row(int(y));
  set_color(DARKGRAY);
}

// The label shows the one field that suits the scale: at 14:35 the hour scale gives 35, the day
// scale 14.
int time_label_value(const DateTime& t, int16_t scale) {
  switch (scale) {
    case SCALE_QUARTER:
    case SCALE_MONTH: return t.day;
    case SCALE_DAY: return t.hour;
    case SCALE_HOUR:
    case SCALE_TEN_MINUTES: return t.minute;
    default: return t.second;
  }
}

void draw_time_grid() {
  const GraphView& v = g_graph.view;
  DateTime t = v.start;
  char text[16];
  set_color(DARKGRAY);
  set_text_justify(CENTER_TEXT, TOP_TEXT);
  for (;;) {
    uint32_t off = 0;
    if (centiseconds_between(t, v.start, &off) != 0) break;
    // An offset of 3000 centiseconds at 10 per column lands 300 pixels right of PLOT_LEFT.
    // cs_per_column must not be 0.
    uint32_t x = PLOT_LEFT + off / v.cs_per_column;
    if (x > uint32_t(PLOT_RIGHT)) break;
    line(int(x), PLOT_TOP, int(x), PLOT_BOTTOM);
    std::snprintf(text, sizeof text, "%d", time_label_value(t, v.scale));
    set_color(WHITE);
    out_text_xy(int(x), TIME_LABEL_Y, text);
    set_color(DARKGRAY);
    // Stepping the date rather than x lets each line fall on its own calendar time. The step must
    // move t forward, or the loop would not reach the right edge.
    add_interval(&t, v.step, +1);
  }
}

}  // namespace

void draw_dotted_row(int y) {
  for (int x = PLOT_LEFT + 1; x < PLOT_RIGHT; x += 4) line(x, y, x + 2, y);
}

void draw_axes() {
  GraphView& v = g_graph.view;
  v.status_text[0] = '\0';
  set_text_justify(CENTER_TEXT, TOP_TEXT);
  set_text_style(HORIZ_DIR, 2);
  set_color(WHITE);
  out_text_xy(320, TITLE_Y, v.title_text);
  set_text_style(HORIZ_DIR, 1);
  char title[TEXT_LINE_MAX + 1];
  format_scale_title(title, sizeof title);
  set_color(GREEN);
  out_text_xy(320, SCALE_TITLE_Y, title);
  draw_frequency_grid();
  draw_limit_lines();
  draw_time_grid();
  // Leaves left and top justification set for text drawn after the axes.
  set_text_justify(LEFT_TEXT, TOP_TEXT);
}
