#include "graph/load_columns.h"

#include <algorithm>
#include <cstdio>

#include "common/freq_record.h"
#include "common/record_extremes.h"
#include "graph/block_summary.h"
#include "graph/graph_state.h"
#include "graph/load_pipeline.h"
#include "pc/file_view.h"

using namespace gfx;

namespace {

constexpr uint32_t MARK_EVERY = 1000;

// 1000000 / period for every period, computed once (no division per record), as the
// whole runs add them up.
struct FrequencyTable {
  float hz[65536];
  FrequencyTable() {
    for (uint32_t p = 0; p < 65536; ++p) hz[p] = record_frequency(uint16_t(p));
  }
};
const FrequencyTable FREQUENCIES;

void clear_columns() {
  for (ColumnSummary& c : g_graph.columns) c = ColumnSummary{};
}

// Every day the load touches, with its file opened (or none).
DayJob g_dayJobs[MAX_LOAD_DAYS];

void service_window() { gfx_service(); }

}  // namespace

float period_frequency(uint16_t periodUs) { return FREQUENCIES.hz[periodUs]; }
const float* period_frequencies() { return FREQUENCIES.hz; }

void day_file_path(char* out, int size, const char* dataDir, const DateTime& date) {
  std::snprintf(out, size_t(size), "%s\\%04d%02d%02d.FRQ", dataDir, date.year, date.month, date.day);
}

DateTime time_after_midnight(int32_t dayNumber, uint64_t cs) {
  // A tick count beyond the day (a damaged file) lands on the following days.
  DateTime t{};
  date_from_day_number(dayNumber + int32_t(cs / CS_PER_DAY), &t);
  set_time_of_day_cs(&t, uint32_t(cs % CS_PER_DAY));
  return t;
}

void progress_mark(uint32_t counter) {
  set_text_justify(LEFT_TEXT, TOP_TEXT);
  set_text_style(HORIZ_DIR, 1);
  // The colour steps on with each thousand records and wraps after 16: 17000 / 1000 % 16 = 1.
  set_color(uint8_t(counter / MARK_EVERY % 16));
  out_text_xy(0, 0, "W");
  gfx_service();
}

void progress_mark_erase() {
  set_text_justify(LEFT_TEXT, TOP_TEXT);
  set_text_style(HORIZ_DIR, 1);
  set_color(BLACK);
  out_text_xy(0, 0, "W");
}

void load_columns() {
  GraphView& v = g_graph.view;
  clear_columns();
  g_graph.recordsLoaded = 0;
  // Starting values beyond the expected range, so that the first real frequency replaces both.
  v.overall_max = 0.0f;
  v.overall_min = 200.0f;
  DateTime end = offset_by_centiseconds(uint32_t(COLUMNS) * v.cs_per_column, v.start);
  uint32_t span = 0;
  centiseconds_between(end, v.start, &span);
  int32_t first = day_number(v.start), last = day_number(end);
  int64_t startCs = time_of_day_cs(v.start);
  // The days at both ends count, hence the + 1; the cap keeps k inside g_dayJobs.
  int count = std::min(last - first + 1, MAX_LOAD_DAYS);
  for (int k = 0; k < count; ++k) {
    DayJob& job = g_dayJobs[k];
    job.day.dayNumber = first + k;
    // The day's midnight in centiseconds from the view's start. For a view starting at 06:00 the
    // first day gets -2160000 and the second 8640000 - 2160000 = 6480000.
    job.day.base = int64_t(k) * CS_PER_DAY - startCs;
    job.day.span = span;
    job.day.csPerColumn = v.cs_per_column;
    DateTime date{};
    date_from_day_number(job.day.dayNumber, &date);
    char path[PATH_MAX_DOS + 1];
    day_file_path(path, sizeof path, v.data_dir, date);
    pc::file_view_open(path, &job.file);  // missing: skipped
  }
  // All files are opened here, on this thread, before the workers read them.
  pipeline_run(g_dayJobs, count, progress_mark, service_window);
  // pipeline_run() returns only when every job is finished, so no worker still reads these files.
  for (int k = 0; k < count; ++k) pc::file_view_close(&g_dayJobs[k].file);
  progress_mark_erase();
}
