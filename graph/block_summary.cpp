#include "graph/block_summary.h"

#include <algorithm>
#include <cstring>

#include "common/freq_record.h"
#include "common/record_extremes.h"
#include "common/record_runs.h"
#include "graph/load_columns.h"

namespace {

constexpr int16_t COUNT_MAX = 32767;
// Runs of a column at least this long are summarised as a whole, shorter ones record by record.
constexpr uint32_t WHOLE_RUN_MIN = 64;
// A whole run is checked in pieces: a piece found out of order goes record by record.
constexpr uint32_t PIECE_RECORDS = 32768;
constexpr uint64_t TICKS_PER_HIGH_WORD = 65536;

inline uint32_t load_u32(const uint8_t* b) {
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
inline uint32_t ticks_of(const uint8_t* recs, uint32_t i) { return load_u32(recs + 6 * size_t(i)); }
inline uint16_t period_of(const uint8_t* recs, uint32_t i) {
  const uint8_t* b = recs + 6 * size_t(i) + 4;
  return uint16_t(b[0] | b[1] << 8);
}

// First tick count whose centiseconds reach cs (2^32 when none does).
uint64_t first_tick_at(int64_t cs) {
  if (cs <= 0) return 0;
  uint64_t t = centiseconds_to_ticks(uint64_t(cs));
  while (t <= 0xFFFFFFFFu && ticks_to_cs(uint32_t(t)) < uint64_t(cs)) ++t;
  while (t > 0 && t <= 0xFFFFFFFFu + 1ull && ticks_to_cs(uint32_t(t - 1)) >= uint64_t(cs)) --t;
  return t;
}

int16_t saturating_add(int32_t a, int32_t b) { return int16_t(a + b > COUNT_MAX ? COUNT_MAX : a + b); }

// Records with ticks in [tickLo, tickLo + tickWidth).
struct Zone {
  uint64_t tickLo = 0, tickWidth = 0;
};
constexpr uint64_t TICKS_END = uint64_t(1) << 32;

// The column being filled, in locals while its records stream by.
struct OpenColumn : Zone {
  int index = -1;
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

void open_column_at(const DayPlacement& day, int index, OpenColumn* col) {
  *col = OpenColumn{};
  col->index = index;
  int64_t lo = int64_t(index) * day.csPerColumn - day.base;
  col->tickLo = first_tick_at(lo);
  col->tickWidth = first_tick_at(lo + day.csPerColumn) - col->tickLo;
}

// One call of summarise_records: the records, the column being filled, the extremes so far.
struct Reading {
  Reading(const DayPlacement& d, const uint8_t* records, uint32_t count, BlockSummary* summary)
      : day(d), recs(records), n(count), out(summary), max(summary->max), min(summary->min) {
    before.tickWidth = first_tick_at(-d.base);
    beyond.tickLo = first_tick_at(d.span - d.base + 1);
    beyond.tickWidth = TICKS_END - beyond.tickLo;
  }
  const DayPlacement& day;
  const uint8_t* recs;
  uint32_t n;
  BlockSummary* out;
  const float* hz = period_frequencies();
  OpenColumn col;
  float max, min;
  uint32_t counted = 0, loaded = 0;
  uint32_t oneByOneUntil = 0;  // records before this were found out of order: no whole runs
  Zone before, beyond;         // the ticks of records before the start and beyond the view
};

bool in_zone(const Zone& z, uint32_t ticks) { return uint64_t(ticks) - z.tickLo < z.tickWidth; }

// Places a record that lies outside the open column: opens its column (true; the record
// is then taken with that column), or drops it (false) before the start, at the end or
// beyond the view, counting it as the progress count does.
bool open_column_of(Reading& r, uint32_t ticks) {
  int64_t off = r.day.base + int64_t(ticks_to_cs(ticks));
  if (off > r.day.span) return false;  // beyond the view: not counted
  if (off < 0) {                       // before the start
    r.counted++;
    return false;
  }
  uint64_t index = uint64_t(off) / r.day.csPerColumn;
  if (index >= uint64_t(COLUMNS)) {  // exactly at the end
    r.counted++;
    return false;
  }
  close_column(r.col, r.out);
  open_column_at(r.day, int(index), &r.col);
  return true;
}

void note_extreme_time(const Reading& r, uint32_t i, DateTime* at) {
  *at = time_after_midnight(r.day.dayNumber, ticks_to_cs(ticks_of(r.recs, i)));
}

// Records from i on while they stay in the open column (at most up to end), one by one.
// Returns the first record not taken.
uint32_t take_one_by_one(Reading& r, uint32_t i, uint32_t end) {
  OpenColumn& col = r.col;
  if (i >= end || !in_zone(col, ticks_of(r.recs, i))) return i;
  float cmax = col.max, cmin = col.min, sum = col.sum, f = col.last;
  if (col.count == 0) col.first = r.hz[period_of(r.recs, i)];
  uint32_t start = i;
  for (; i < end; ++i) {
    if (!in_zone(col, ticks_of(r.recs, i))) break;
    f = r.hz[period_of(r.recs, i)];
    // A new overall extreme is always a new column extreme too: test it only then.
    if (f > cmax) {
      cmax = f;
      if (f > r.max) {
        r.max = f;
        note_extreme_time(r, i, &r.out->maxAt);
        r.out->hasMax = true;
      }
    }
    if (f < cmin) {
      cmin = f;
      if (f < r.min) {
        r.min = f;
        note_extreme_time(r, i, &r.out->minAt);
        r.out->hasMin = true;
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
  r.counted += run;
  r.loaded += run;
  return i;
}

// The first of the records [a, b) whose frequency is f.
uint32_t first_with(const Reading& r, uint32_t a, uint32_t b, float f) {
  while (a + 1 < b && r.hz[period_of(r.recs, a)] != f) ++a;
  return a;
}

// Adds the records [a, b), all of the open column, as a whole.
void take_whole(Reading& r, uint32_t a, uint32_t b, const RecordExtremes& x, float sum) {
  OpenColumn& col = r.col;
  float top = r.hz[x.fastest], bottom = r.hz[x.slowest];
  if (col.count == 0) col.first = r.hz[period_of(r.recs, a)];
  col.last = r.hz[period_of(r.recs, b - 1)];
  if (top > col.max) col.max = top;
  if (bottom < col.min) col.min = bottom;
  col.sum += sum;
  col.count += b - a;
  r.counted += b - a;
  r.loaded += b - a;
  if (top > r.max) {  // ties keep the earlier reading: the first record of the new extreme
    r.max = top;
    note_extreme_time(r, first_with(r, a, b, top), &r.out->maxAt);
    r.out->hasMax = true;
  }
  if (bottom < r.min) {
    r.min = bottom;
    note_extreme_time(r, first_with(r, a, b, bottom), &r.out->minAt);
    r.out->hasMin = true;
  }
}

// The stretch of ticks around these ticks that shares their upper 16 bits and lies in the
// zone: [*first, *end).
void stretch_of(const Zone& z, uint32_t ticks, uint64_t* first, uint64_t* end) {
  uint64_t high = ticks & ~uint64_t(TICKS_PER_HIGH_WORD - 1);
  *first = std::max(z.tickLo, high);
  *end = std::min(z.tickLo + z.tickWidth, high + TICKS_PER_HIGH_WORD);
}

// Takes record i (in the open column) and what follows it in the column: as whole runs
// where the ticks are in order and the run checks out, else record by record. Returns
// the first record not taken.
uint32_t take_column_records(Reading& r, uint32_t i) {
  uint64_t first, end;
  stretch_of(r.col, ticks_of(r.recs, i), &first, &end);
  uint32_t stop = record_run_end(r.recs, r.n, i, first, end);
  if (i < r.oneByOneUntil || stop - i < WHOLE_RUN_MIN) return take_one_by_one(r, i, stop);
  while (i < stop) {
    uint32_t b = std::min(stop, i + PIECE_RECORDS);
    RecordExtremes x;
    float sum = record_extremes_and_frequency_sum(r.recs + 6 * size_t(i), b - i, &x);
    if (!record_ticks_within(x, uint32_t(first), uint32_t(end - 1))) {
      r.oneByOneUntil = b;  // out of order here: this piece goes record by record
      return take_one_by_one(r, i, b);
    }
    take_whole(r, i, b, x, sum);
    i = b;
  }
  return i;
}

// Passes over the records from i on that lie before the start or beyond the view, as
// whole runs where their ticks are in order and check out (before the start counts for
// the progress count, beyond does not). Returns the first record not passed over: i
// itself when record i is in the view, or its run is short or out of order.
uint32_t pass_outside(Reading& r, uint32_t i, uint32_t ticks) {
  bool isBefore = in_zone(r.before, ticks);
  if (i < r.oneByOneUntil || !(isBefore || in_zone(r.beyond, ticks))) return i;
  uint64_t first, end;
  stretch_of(isBefore ? r.before : r.beyond, ticks, &first, &end);
  uint32_t stop = record_run_end(r.recs, r.n, i, first, end);
  if (stop - i < WHOLE_RUN_MIN) return i;
  while (i < stop) {
    uint32_t b = std::min(stop, i + PIECE_RECORDS);
    RecordExtremes x;
    record_extremes(r.recs + 6 * size_t(i), b - i, &x);
    if (!record_ticks_within(x, uint32_t(first), uint32_t(end - 1))) {
      r.oneByOneUntil = b;
      return i;
    }
    if (isBefore) r.counted += b - i;
    i = b;
  }
  return i;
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
  Reading r(day, recs, n, out);
  for (uint32_t i = 0; i < n;) {
    uint32_t ticks = ticks_of(recs, i);
    if (in_zone(r.col, ticks)) {
      i = take_column_records(r, i);
      continue;
    }
    uint32_t next = pass_outside(r, i, ticks);
    if (next > i) {
      i = next;
    } else if (!open_column_of(r, ticks)) {
      ++i;  // dropped; otherwise it is taken with its column next
    }
  }
  close_column(r.col, out);
  out->max = r.max;
  out->min = r.min;
  out->counted += r.counted;
  out->loaded += r.loaded;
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
