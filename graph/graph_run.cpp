/*
 * Runs the graph from set-up to exit: chooses the scale, opens the graphics, draws the first view,
 * then either saves it as a picture or obeys keys until Esc. Each key is looked up in one of two
 * tables, and its command works on the shared view in g_graph. Zoom and pan change the view's
 * fields first and then redraw. Changes of time load the day files again, while changes of
 * frequency reuse the column summaries, which hold Hz and not screen rows.
 */
#include "graph/graph_run.h"

#include <cctype>
#include <iterator>
#include <cstring>

#include "graph/axes.h"
#include "graph/cursors.h"
#include "graph/dip_report.h"
#include "graph/graph_state.h"
#include "graph/help_screen.h"
#include "graph/load_columns.h"
#include "graph/print_screen.h"
#include "graph/scale.h"
#include "graph/trace.h"

using namespace gfx;

namespace {

// Both limits are the default 0.01 times a power of two. Halving and doubling a float is exact
// here, so the equality tests in zoom_frequency do meet them.
constexpr float FINEST_HZ_PER_PIXEL = 0.0025f;
constexpr float COARSEST_HZ_PER_PIXEL = 0.16f;
constexpr float TOP_HZ = 100.0f;

enum Reload { KEEP_DATA, RELOAD_DATA };

// The order matters: the trace needs the loaded columns, and the cursors go on top of the finished
// picture. A column or row of -1 parks that cursor.
void redraw(Reload reload, int column, int row) {
  clear_device();
  draw_axes();
  if (reload == RELOAD_DATA) load_columns();
  draw_trace();
  set_status_text(STATUS_HINT);
  place_cursors(column, row);
}

// Cuts off instead of rounding: 49.12345 becomes 49.1234.
float truncate_to_ten_thousandths(float hz) { return float(double(long(hz * 10000)) / 10000.0); }

void set_view_max() {
  GraphView& v = g_graph.view;
  v.view_max_hz = v.view_min_hz + 300 * v.hz_per_pixel;
}

// Commands of the key table.
void column_left() { move_cursor_column(-1); }
void column_right() { move_cursor_column(+1); }
void column_jump_left() { jump_cursor_column(-1); }
void column_jump_right() { jump_cursor_column(+1); }
// Rows count from the bottom of the view, so up is positive.
void row_up() { move_cursor_row(+1); }
void row_down() { move_cursor_row(-1); }
void row_jump_up() { jump_cursor_row(+1); }
void row_jump_down() { jump_cursor_row(-1); }
void time_finer() { zoom_time(ZOOM_FINER); }
void time_coarser() { zoom_time(ZOOM_COARSER); }
void time_later() { pan_time(+1); }
void time_earlier() { pan_time(-1); }
void frequency_up() { pan_frequency(PAN_UP); }
void frequency_down() { pan_frequency(PAN_DOWN); }
void frequency_in() { zoom_frequency(ZOOM_IN); }
void frequency_out() { zoom_frequency(ZOOM_OUT); }
void help() {
  // The help text replaces the graph on the screen, so the graph is drawn again; the data are
  // still in memory.
  if (show_help()) redraw(KEEP_DATA, -1, -1);
}

struct KeyCommand {
  uint8_t code;
  void (*run)();
};

// Extended keys by scan code.
constexpr KeyCommand SCAN_COMMANDS[] = {
    {0x4B, column_left},
    {0x4D, column_right},
    {0x73, column_jump_left},
    {0x74, column_jump_right},
    {0x48, row_up},
    {0x50, row_down},
    {0x8D, row_jump_up},
    {0x91, row_jump_down},
    {0x9D, time_later},
    {0x13, time_later},
    {0x9B, time_earlier},
    {0x26, time_earlier},
    {0x98, frequency_up},
    {0x16, frequency_up},
    {0xA0, frequency_down},
    {0x20, frequency_down},
    {0x90, frequency_in},
    {0x8E, frequency_out},
    {0x3B, help},
};

// Other keys by their character in upper case.
constexpr KeyCommand CHAR_COMMANDS[] = {
    {0x15, row_jump_up},  {0x04, row_jump_down}, {'+', time_finer},   {'-', time_coarser},
    {0x10, frequency_in}, {0x0D, frequency_out}, {'P', print_screen}, {'T', write_dip_report},
};

// A code that is not in the table does nothing.
void dispatch(const KeyCommand* table, size_t n, uint8_t code) {
  for (size_t i = 0; i < n; ++i)
    if (table[i].code == code) {
      table[i].run();
      return;
    }
}

}  // namespace

void graph_setup_view(const GraphRun& run) {
  GraphView& v = g_graph.view;
  std::strncpy(v.data_dir, run.dataDir, DIR_MAX);
  // strncpy writes no terminator when the text fills the whole length.
  v.data_dir[DIR_MAX] = '\0';
  size_t n = std::strlen(v.data_dir);
  // day_file_path puts its own backslash before the file name.
  if (n > 0 && v.data_dir[n - 1] == '\\') v.data_dir[n - 1] = '\0';
  v.upper_limit_hz = run.upperLimitHz;
  v.lower_limit_hz = run.lowerLimitHz;
  std::strncpy(v.title_text, run.title, TITLE_MAX);
  v.title_text[TITLE_MAX] = '\0';
}

void draw_first_view() {
  draw_axes();
  load_columns();
  set_status_text(STATUS_HINT);
  draw_trace();
  place_cursors(-1, -1);
}

bool handle_key() {
  uint8_t c = gfx_read_key();
  // These two values announce an extended key. Its scan code is read even when no command uses it,
  // or it would be taken for the next key.
  if (c == 0 || c == 0xE0) {
    dispatch(SCAN_COMMANDS, std::size(SCAN_COMMANDS), gfx_read_key());
    return true;
  }
  if (c == CHAR_ESC) return false;
  // Lets small letters find the commands listed as capitals; codes from 80h up are looked up
  // unchanged.
  if (c < 0x80) c = uint8_t(std::toupper(c));
  dispatch(CHAR_COMMANDS, std::size(CHAR_COMMANDS), c);
  return true;
}

int run_graph(const GraphRun& run) {
  graph_setup_view(run);
  // Done before any graphics are opened, so a bad range returns with nothing to close.
  if (choose_scale(run.start, run.end) != 0) return RUN_BAD_RANGE;
  if (run.pngPath) {
    if (gfx_open_offscreen() != GFX_OK) return RUN_NO_GRAPHICS;
  } else if (gfx_open_window("tirvaplt") != GFX_OK) {
    return RUN_NO_GRAPHICS;
  }
  set_fill_color(BLACK);
  draw_first_view();
  int status = RUN_OK;
  if (run.pngPath) {
    if (gfx_save_png(run.pngPath) != GFX_OK) status = RUN_PNG_FAILED;
  } else {
    while (handle_key()) {}
  }
  gfx_close();
  return status;
}

void zoom_time(int direction) {
  GraphView& v = g_graph.view;
  if (direction == ZOOM_FINER) {
    if (v.scale == SCALE_MINUTE) return;
    v.scale++;
  } else {
    if (v.scale == SCALE_QUARTER) return;
    v.scale--;
  }
  // The new view begins at the cursor's time. This must come before setup_scale, as the cursor's
  // column counts in units of the old scale: column 150 at 14400 cs per column moves the start by
  // 2160000 cs, six hours.
  if (v.cursor_column != -1) add_centiseconds(&v.start, uint32_t(v.cursor_column) * v.cs_per_column);
  setup_scale();
  v.cursor_column = -1;
  redraw(RELOAD_DATA, -1, -1);
}

void pan_time(int direction) {
  GraphView& v = g_graph.view;
  // Unused fields stay 0. Stepping by the month field moves by calendar months, whatever their
  // length in days.
  DateTime interval{};
  switch (v.scale) {
    case SCALE_QUARTER: interval.month = 3; break;
    case SCALE_MONTH: interval.month = 1; break;
    case SCALE_DAY: interval.day = 1; break;
    default: interval = v.step; break;
  }
  add_interval(&v.start, interval, direction);
  setup_scale();
  redraw(RELOAD_DATA, 0, -1);
}

void zoom_frequency(int direction) {
  GraphView& v = g_graph.view;
  auto anchor = [&v] {
    // The integer division rounds the row down to a multiple of 50: row 173 becomes 150, which at
    // 0.01 Hz per pixel over 48.0 Hz is 49.5 Hz.
    return v.cursor_row == -1 ? v.view_min_hz : v.view_min_hz + float(v.cursor_row / 50 * 50) * v.hz_per_pixel;
  };
  if (direction == ZOOM_IN) {
    if (v.hz_per_pixel == FINEST_HZ_PER_PIXEL) return;
    // The anchor reads the current pixel size, so it is taken before the halving to match the row
    // on the screen.
    v.view_min_hz = truncate_to_ten_thousandths(anchor());
    v.hz_per_pixel /= 2;
  } else {
    if (v.hz_per_pixel == COARSEST_HZ_PER_PIXEL) return;
    v.hz_per_pixel *= 2;
    v.view_min_hz = truncate_to_ten_thousandths(anchor());
  }
  set_view_max();
  // Cleared only now, because the anchor needed the row.
  v.cursor_row = -1;
  redraw(KEEP_DATA, -1, -1);
}

void pan_frequency(int direction) {
  GraphView& v = g_graph.view;
  // The highest bottom edge that keeps the view within 100 Hz: 97 Hz at 0.01 Hz per pixel. A step
  // is a third of the view, here 1 Hz, so 96.5 would go to 97.5 and is held at 97. As the limit
  // itself is stored, the next press finds it equal and draws nothing.
  float top = TOP_HZ - 300 * v.hz_per_pixel;
  if (direction == PAN_UP) {
    if (v.view_min_hz == top) return;
    v.view_min_hz += 100 * v.hz_per_pixel;
    if (v.view_min_hz > top) v.view_min_hz = top;
  } else {
    if (v.view_min_hz == 0.0f) return;
    v.view_min_hz -= 100 * v.hz_per_pixel;
    if (v.view_min_hz < 0.0f) v.view_min_hz = 0.0f;
  }
  set_view_max();
  redraw(KEEP_DATA, -1, -1);
}
