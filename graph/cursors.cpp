/*
 * Draws and moves the two cursors of the plot as XOR lines, so drawing a line a second time
 * removes it. The positions, the readout, the row label and the strip saved from under it live in
 * g_graph and must match what is on the screen, because the move functions erase from them. After
 * a redraw place_cursors therefore has to come first: it draws without erasing and stores the
 * positions. The jump functions work out a distance and leave the drawing and the range check to
 * the move functions.
 */
#include "graph/cursors.h"

#include <cstring>

#include "graph/graph_state.h"
#include "graph/readouts.h"
#include "graph/scale.h"
#include "pc/cp866.h"

using namespace gfx;

const char* const STATUS_HINT = "F1 - справка"_cp;

namespace {

constexpr int READOUT_X = 35, READOUT_Y = 445;
constexpr int STATUS_X = 20, STATUS_Y = 470;
constexpr int LABEL_X = 8;
// -1 is the parked position, just outside column 0; move_cursor_column ignores a step that would
// leave this range.
constexpr int COLUMN_MIN = -1, COLUMN_MAX = 601;
constexpr int ROW_MIN = -1, ROW_MAX = 301;

void copy_line(char* dst, const char* src) {
  std::strncpy(dst, src, TEXT_LINE_MAX);
  // strncpy writes no terminator when src fills the whole count, so dst needs TEXT_LINE_MAX + 1
  // bytes.
  dst[TEXT_LINE_MAX] = '\0';
}

void text_at(int x, int y, const char* text, uint8_t colour) {
  set_text_style(HORIZ_DIR, 1);
  set_text_justify(LEFT_TEXT, TOP_TEXT);
  set_color(colour);
  out_text_xy(x, y, text);
}

void invert_column(int column) {
  int x = PLOT_LEFT + column;
  set_write_mode(XOR_PUT);
  set_color(WHITE);
  line(x, PLOT_TOP, x, PLOT_BOTTOM);
  // Other drawing expects plain copying, so the XOR mode must not outlast the line.
  set_write_mode(COPY_PUT);
}

void invert_row(int row) {
  int y = PLOT_BOTTOM - row;
  set_write_mode(XOR_PUT);
  set_color(WHITE);
  line(PLOT_LEFT, y, PLOT_RIGHT, y);
  set_write_mode(COPY_PUT);
}

// Half the length at 8 pixels a character: a label of 5 characters reaches 20 pixels above and
// below its row.
int half_label(const char* label) { return 4 * int(std::strlen(label)); }

// Saves the strip under the label of a row and blanks it (unless the screen was just
// redrawn); then draws the label upward.
void show_label(int row, bool blank) {
  format_row_label(g_graph.label, sizeof g_graph.label, row);
  int y = PLOT_BOTTOM - row, h = half_label(g_graph.label);
  if (h == 0) return;  // parked: no label, nothing covered
  // Saved before the blanking and the drawing, so that move_cursor_row can put back what the label
  // covered.
  get_image(0, y - h, LABEL_STRIP_WIDTH - 1, y + h, g_graph.labelStrip);
  if (blank) {
    set_color(BLACK);
    set_fill_color(BLACK);
    Point box[4] = {{0, y - h}, {LABEL_STRIP_WIDTH - 1, y - h}, {LABEL_STRIP_WIDTH - 1, y + h}, {0, y + h}};
    fill_poly(4, box);
  }
  set_color(WHITE);
  set_text_style(VERT_DIR, 1);
  set_text_justify(LEFT_TEXT, VCENTER_TEXT);
  out_text_xy(LABEL_X, y, g_graph.label);
  set_text_style(HORIZ_DIR, 1);
  set_text_justify(LEFT_TEXT, TOP_TEXT);
}

}  // namespace

void set_status_text(const char* text) {
  GraphView& v = g_graph.view;
  // The old text is erased by drawing it again in black, which has to happen before copy_line
  // replaces it.
  text_at(STATUS_X, STATUS_Y, v.status_text, BLACK);
  copy_line(v.status_text, text);
  text_at(STATUS_X, STATUS_Y, v.status_text, WHITE);
}

void move_cursor_column(int step) {
  GraphView& v = g_graph.view;
  int next = v.cursor_column + step;
  if (next < COLUMN_MIN || next > COLUMN_MAX) return;
  invert_column(v.cursor_column);
  invert_column(next);
  v.cursor_column = int16_t(next);
  // Must precede the formatting, which overwrites the text still on the screen.
  text_at(READOUT_X, READOUT_Y, g_graph.readout, BLACK);
  format_moving_readout(g_graph.readout, sizeof g_graph.readout, next);
  text_at(READOUT_X, READOUT_Y, g_graph.readout, WHITE);
}

void jump_cursor_column(int dir) {
  GraphView& v = g_graph.view;
  // From the parked position a step of +1 reaches column 0, and a step of -1 is refused as out of
  // range.
  if (v.cursor_column == -1) {
    move_cursor_column(dir);
    return;
  }
  if (dir < 0 && v.cursor_column == 0) {
    move_cursor_column(-1);  // no grid line before the start: park the cursor
    return;
  }
  DateTime t;
  if (dir > 0) {
    t = offset_by_centiseconds(uint32_t(v.cursor_column + 1) * v.cs_per_column, v.start);
    add_interval(&t, v.step, +1);
  } else {
    // The column is at least 1 here for a negative dir, so the unsigned product does not wrap.
    // Starting one column to the left lets the cursor leave a grid line it already stands on.
    t = offset_by_centiseconds(uint32_t(v.cursor_column - 1) * v.cs_per_column, v.start);
  }
  round_to_grid(v.scale, &t);
  // Rounded before the start (quarter days 1..9 go to day 0): the first grid line is the start.
  uint32_t off = 0;
  if (centiseconds_between(t, v.start, &off) != 0) off = 0;
  uint32_t target = off / v.cs_per_column;
  // A grid line beyond the last position leaves the cursor where it is.
  if (target > uint32_t(COLUMN_MAX)) return;
  move_cursor_column(int(target) - v.cursor_column);
}

void move_cursor_row(int step) {
  GraphView& v = g_graph.view;
  int old = v.cursor_row, next = old + step;
  if (next < ROW_MIN || next > ROW_MAX) return;
  invert_row(old);
  invert_row(next);
  // The place of the saved strip follows from the old row and the length of the old label, so it
  // goes back before show_label replaces both label and strip.
  if (old != -1 && g_graph.label[0]) put_image(0, PLOT_BOTTOM - old - half_label(g_graph.label), g_graph.labelStrip);
  show_label(next, true);
  v.cursor_row = int16_t(next);
}

void jump_cursor_row(int dir) {
  // From row 120 the remainder 20 gives +30 up to 150 or -20 down to 100; from row 100 down it is
  // -50. Parked at -1 the remainder is -1, so a jump up moves 51 rows to row 50.
  int r = g_graph.view.cursor_row % 50;
  if (dir > 0)
    move_cursor_row(50 - r);
  else
    move_cursor_row(r != 0 ? -r : -50);
}

void place_cursors(int column, int row) {
  GraphView& v = g_graph.view;
  set_color(WHITE);
  int c = column != -1 ? column : v.cursor_column;
  if (c >= COLUMN_MIN && c <= COLUMN_MAX) {
    invert_column(c);
    format_placement_readout(g_graph.readout, sizeof g_graph.readout, c);
    text_at(READOUT_X, READOUT_Y, g_graph.readout, WHITE);
    v.cursor_column = int16_t(c);
  }
  int d = row != -1 ? row : v.cursor_row;
  if (d >= ROW_MIN && d <= ROW_MAX) {
    invert_row(d);
    // No blanking: the screen is fresh and holds no older label.
    show_label(d, false);
    v.cursor_row = int16_t(d);
  }
}
