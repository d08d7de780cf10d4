#include "graph/block_summary.h"

#include <cstring>

#include "common/freq_record.h"
#include "graph/load_columns.h"

namespace {

constexpr int16_t COUNT_MAX = 32767;

inline uint32_t load_u32(const uint8_t* b) {
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// First tick count whose centiseconds reach cs (2^32 when none does).
uint64_t first_tick_at(int64_t cs) {
  if (cs <= 0) return 0;
  uint64_t t = uint64_t(cs) * 1193180 / 6553600;
  while (t <= 0xFFFFFFFFu && ticks_to_cs(uint32_t(t)) < uint64_t(cs)) ++t;
  while (t > 0 && t <= 0xFFFFFFFFu + 1ull && ticks_to_cs(uint32_t(t - 1)) >= uint64_t(cs)) --t;
  return t;
}

int16_t saturating_add(int32_t a, int32_t b) { return int16_t(a + b > COUNT_MAX ? COUNT_MAX : a + b); }

// The column being filled, in locals while its records stream by.
struct OpenColumn {
  int index = -1;
  uint64_t tickLo = 0, tickWidth = 0;  // records with ticks in [lo, lo + width) belong here
  float first = -1.0f, max = -1.0f, min = 1000.0f, sum = 0.0f, last = -1.0f;
  uint32_t count = 0;
};

void close_column(const OpenColumn& col, BlockSummary* out) {
  if (col.index < 0 || col.count == 0) return;
  ColumnSummary& dst = out->columns[col.index];
  if (dst.max == -1.0f) {
    dst = ColumnSummary{col.max, col.min, col.first, col.last, col.sum, 0};
  } else {  // the column came back after records elsewhere (a file out of order)
    if (col.max > dst.max) dst.max = col.max;
    if (col.min < dst.min) dst.min = col.min;
    dst.sum += col.sum;
    dst.last = col.last;
  }
  dst.count = saturating_add(dst.count, int32_t(col.count > 32767 ? 32767 : col.count));
  if (col.index < out->first) out->first = col.index;
  if (col.index > out->last) out->last = col.index;
}

void open_column(const DayPlacement& day, int index, OpenColumn* col) {
  *col = OpenColumn{};
  col->index = index;
  int64_t lo = int64_t(index) * day.csPerColumn - day.base;
  col->tickLo = first_tick_at(lo);
  col->tickWidth = first_tick_at(lo + day.csPerColumn) - col->tickLo;
}

}  // namespace

void block_summary_clear(BlockSummary* s) {
  for (int i = s->first; i <= s->last; ++i) s->columns[i] = ColumnSummary{};
  s->first = COLUMNS;
  s->last = -1;
  s->max = 0.0f;
  s->min = 200.0f;
  s->hasMax = s->hasMin = false;
  s->counted = s->loaded = 0;
}

void summarise_records(const DayPlacement& day, const uint8_t* recs, uint32_t n, BlockSummary* out) {
  const float* hz = period_frequencies();
  OpenColumn col;
  float max = out->max, min = out->min;
  uint32_t counted = 0, loaded = 0;
  for (uint32_t i = 0; i < n;) {
    uint32_t ticks = load_u32(recs);
    if (uint64_t(ticks) - col.tickLo >= col.tickWidth) {
      // Outside the open column: place the record exactly.
      int64_t off = day.base + int64_t(ticks_to_cs(ticks));
      ++i;
      recs += sizeof(FreqRecord);
      if (off > day.span) continue;  // beyond the view: not counted
      counted++;
      if (off < 0) continue;                     // before the start
      uint64_t index = uint64_t(off) / day.csPerColumn;
      if (index >= uint64_t(COLUMNS)) continue;  // exactly at the end
      close_column(col, out);
      open_column(day, int(index), &col);
      recs -= sizeof(FreqRecord);
      --i;
      counted--;  // counted again below, with the records of the column
    }
    // The run of records inside the open column.
    float cmax = col.max, cmin = col.min, sum = col.sum, f = col.last;
    if (col.count == 0) col.first = hz[recs[4] | recs[5] << 8];
    uint32_t start = i;
    for (; i < n; ++i, recs += sizeof(FreqRecord)) {
      uint32_t t = load_u32(recs);
      if (uint64_t(t) - col.tickLo >= col.tickWidth) break;
      f = hz[recs[4] | recs[5] << 8];
      // A new overall extreme is always a new column extreme too: test it only then.
      if (f > cmax) {
        cmax = f;
        if (f > max) {
          max = f;
          out->maxAt = time_after_midnight(day.dayNumber, ticks_to_cs(t));
          out->hasMax = true;
        }
      }
      if (f < cmin) {
        cmin = f;
        if (f < min) {
          min = f;
          out->minAt = time_after_midnight(day.dayNumber, ticks_to_cs(t));
          out->hasMin = true;
        }
      }
      sum += f;
    }
    uint32_t run = i - start;
    col.max = cmax;
    col.min = cmin;
    col.sum = sum;
    col.last = f;
    col.count += run;
    counted += run;
    loaded += run;
  }
  close_column(col, out);
  out->max = max;
  out->min = min;
  out->counted += counted;
  out->loaded += loaded;
}

void merge_summary(const BlockSummary& s) {
  for (int i = s.first; i <= s.last; ++i) {
    const ColumnSummary& b = s.columns[i];
    if (b.max == -1.0f) continue;
    ColumnSummary& a = g_graph.columns[i];
    if (a.max == -1.0f) {
      a = b;
      continue;
    }
    if (b.max > a.max) a.max = b.max;
    if (b.min < a.min) a.min = b.min;
    a.sum += b.sum;
    a.count = saturating_add(a.count, b.count);
    a.last = b.last;
  }
  GraphView& v = g_graph.view;
  if (s.hasMax && s.max > v.overall_max) {  // ties keep the earlier reading
    v.overall_max = s.max;
    v.overall_max_at = s.maxAt;
  }
  if (s.hasMin && s.min < v.overall_min) {
    v.overall_min = s.min;
    v.overall_min_at = s.minAt;
  }
  g_graph.recordsLoaded += s.loaded;
}
