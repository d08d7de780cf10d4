#include "graph/load_columns.h"

#include <cstdio>

#include "common/day_file_reader.h"
#include "common/freq_record.h"
#include "graph/graph_state.h"
#include "pc/dos.h"

using namespace gfx;

namespace {

constexpr uint32_t MARK_EVERY = 1000;
constexpr int16_t COUNT_MAX = 32767;

// 1000000 / period for every period, computed once (no division per record).
struct FrequencyTable {
  float hz[65536];
  FrequencyTable() {
    for (uint32_t p = 0; p < 65536; ++p)
      hz[p] = p == 0 || p == PERIOD_NO_VOLTAGE ? 0.0f : float(1000000.0 / double(p));
  }
};
const FrequencyTable kFrequencies;

void clear_columns() {
  for (ColumnSummary& c : g_graph.columns) c = ColumnSummary{};
}

// What one record does to its column and to the extremes.
inline void take_record(ColumnSummary& c, float f) {
  if (c.max == -1.0f) {
    c.first = f;
    c.min = 1000.0f;
  }
  if (c.max < f) c.max = f;
  if (c.min > f) c.min = f;
  c.sum += f;
  if (c.count < COUNT_MAX) c.count++;  // a dense column must not wrap to "no records"
  c.last = f;
}

// Reads one day file into the columns. base = centiseconds from start to the file's midnight.
void load_day(int32_t dayNumber, int64_t base, int64_t span, uint32_t* counter, uint32_t* nextMark) {
  GraphView& v = g_graph.view;
  DateTime date{};
  date_from_day_number(dayNumber, &date);
  char path[PATH_MAX_DOS + 1];
  day_file_path(path, sizeof path, v.data_dir, date);
  DayFileReader* r = &g_graph.reader;
  if (day_reader_open(r, path, dos::OPEN_READ | dos::SHARE_COMPAT) != 0) return;

  const uint32_t cpc = v.cs_per_column;
  int64_t colLo = 0, colHi = 0;  // offsets of the column in hand
  ColumnSummary* col = nullptr;
  const uint8_t* recs = nullptr;
  int32_t n;
  while ((n = day_reader_next_block(r, &recs)) > 0) {
    for (int32_t i = 0; i < n; ++i, recs += sizeof(FreqRecord)) {
      if (*counter == *nextMark) {
        progress_mark(*counter);
        *nextMark += MARK_EVERY;
      }
      FreqRecord rec = freq_record_from_bytes(recs);
      uint64_t cs = ticks_to_cs(rec.ticks);
      int64_t off = base + int64_t(cs);
      if (off > span) continue;  // beyond the range: not counted, the file is read on
      ++*counter;
      if (off < 0) continue;  // before the start
      if (off < colLo || off >= colHi || !col) {
        uint64_t index = uint64_t(off) / cpc;
        if (index >= uint64_t(COLUMNS)) continue;  // exactly at the end of the range
        col = &g_graph.columns[index];
        colLo = int64_t(index * cpc);
        colHi = colLo + cpc;
      }
      float f = kFrequencies.hz[rec.periodUs];
      take_record(*col, f);
      g_graph.recordsLoaded++;
      if (f > v.overall_max) {
        v.overall_max = f;
        v.overall_max_at = time_after_midnight(dayNumber, cs);
      }
      if (f < v.overall_min) {
        v.overall_min = f;
        v.overall_min_at = time_after_midnight(dayNumber, cs);
      }
    }
  }
  day_reader_close(r);
}

}  // namespace

float period_frequency(uint16_t periodUs) { return kFrequencies.hz[periodUs]; }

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
  v.overall_max = 0.0f;
  v.overall_min = 200.0f;
  DateTime end = offset_by_centiseconds(uint32_t(COLUMNS) * v.cs_per_column, v.start);
  uint32_t span = 0;
  centiseconds_between(end, v.start, &span);
  int32_t first = day_number(v.start), last = day_number(end);
  int64_t startCs = time_of_day_cs(v.start);
  uint32_t counter = 0, nextMark = 0;
  for (int32_t d = first; d <= last; ++d)
    load_day(d, int64_t(d - first) * CS_PER_DAY - startCs, span, &counter, &nextMark);
  progress_mark_erase();
}
