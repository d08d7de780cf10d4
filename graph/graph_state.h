// The graph program's state: the view, its 600 column summaries and what the cursors
// keep, in one static record with a reset for tests.
#pragma once

#include <cstdint>

#include "common/day_file_reader.h"
#include "common/title_file.h"
#include "graph/date_time.h"
#include "pc/gfx.h"

constexpr int COLUMNS = 600;

enum GraphScale : int16_t {
  SCALE_QUARTER = 1,
  SCALE_MONTH = 2,
  SCALE_DAY = 3,
  SCALE_HOUR = 4,
  SCALE_TEN_MINUTES = 5,
  SCALE_MINUTE = 6,
};

// The records of one slice of time. Frequencies in Hz; -1.0 in max marks an empty column.
struct ColumnSummary {
  float max = -1.0f;
  float min = -1.0f;
  float first = -1.0f;
  float last = -1.0f;
  float sum = 0.0f;
  int16_t count = 0;
};

constexpr int DIR_MAX = 80;
constexpr int PATH_MAX_DOS = 160;
constexpr int TEXT_LINE_MAX = 80;

// The field names are those of the graph program's documentation, kept as it spells them.
// NOLINTBEGIN(readability-identifier-naming)
struct GraphView {
  int16_t scale = SCALE_DAY;
  DateTime start;
  uint32_t cs_per_column = 0;
  DateTime step;
  float view_min_hz = 48.0f;
  float view_max_hz = 51.0f;
  float hz_per_pixel = 0.01f;
  float upper_limit_hz = 0;
  float lower_limit_hz = 0;
  int32_t upper_limit_y = 0;
  int32_t lower_limit_y = 0;
  int16_t cursor_column = -1;
  int16_t cursor_row = -1;
  float overall_max = 0.0f;
  DateTime overall_max_at;
  float overall_min = 200.0f;
  DateTime overall_min_at;
  char title_text[TITLE_MAX + 1] = {};
  char data_dir[DIR_MAX + 1] = {};
  char report_path[PATH_MAX_DOS + 1] = {};
  char status_text[TEXT_LINE_MAX + 1] = {};
};
// NOLINTEND(readability-identifier-naming)

// The strip under the horizontal cursor's label: x = 0..8, at most the screen height.
constexpr int LABEL_STRIP_WIDTH = 9;
constexpr uint32_t LABEL_STRIP_BYTES = 4 + LABEL_STRIP_WIDTH * (gfx::HEIGHT + 1);

struct GraphState {
  GraphView view;
  ColumnSummary columns[COLUMNS];
  uint32_t recordsLoaded = 0;            // records that went into the columns at the last load
  char readout[TEXT_LINE_MAX + 1] = {};  // the vertical cursor's readout at (35, 445)
  char label[TEXT_LINE_MAX + 1] = {};    // the horizontal cursor's label
  uint8_t labelStrip[LABEL_STRIP_BYTES] = {};
  char helpBesideProgram[PATH_MAX_DOS + 1] = {};  // HELP.TXT beside the program
  DayFileReader reader;                           // one day file at a time
};

extern GraphState g_graph;

// Back to the state of a fresh start (tests).
void graph_reset();
