// Summaries of record runs against a plain record-by-record placement of the same records.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "graph/block_summary.h"
#include "graph/load_columns.h"
#include "graph_fixture.h"
#include "tests/param_name.h"

using namespace graph_test;

namespace {

// The placement the summaries must reproduce: each record on its own, in reading order.
struct Reference {
  // The test counts on a fresh column having max at -1, which add takes as the sign that nothing
  // has been placed in it yet.
  ColumnSummary columns[COLUMNS];
  // Starting values that the first ordinary mains reading replaces. The test later takes max still
  // at 0 or min still at 200 to mean that no time was recorded.
  float max = 0.0f, min = 200.0f;
  DateTime maxAt, minAt;
  uint32_t counted = 0;
  void add(const DayPlacement& day, uint32_t ticks, uint16_t period) {
    // Centiseconds from the start of the view to the record, negative when the record is earlier.
    int64_t off = day.base + int64_t(ticks_to_cs(ticks));
    if (off > day.span) return;
    // Counting comes before the column check, so a record ahead of the view or past the last
    // column still adds to the progress count, while one beyond the span does not. Neither kind
    // touches a column or an extreme.
    counted++;
    // The sign is tested first because a negative offset cast to unsigned would become a huge
    // column number.
    if (off < 0 || uint64_t(off) / day.csPerColumn >= uint64_t(COLUMNS)) return;
    ColumnSummary& c = columns[uint64_t(off) / day.csPerColumn];
    float f = period_frequency(period);
    // The first reading of a column sets first and lifts min to 1000 so that the comparisons below
    // can lower it. A reading above 1000 Hz leaves min at 1000, and the summaries must match that
    // too.
    if (c.max == -1.0f) {
      c.first = f;
      c.min = 1000.0f;
    }
    if (c.max < f) c.max = f;
    if (c.min > f) c.min = f;
    c.sum += f;
    // The count stops at 32767 while sum goes on growing, so past that point sum / count is no
    // longer the mean.
    if (c.count < 32767) c.count++;
    c.last = f;
    // Strictly greater, so among equal maxima the time kept is that of the first in reading order,
    // which need not be the earliest on the clock. The minimum below works the same way.
    if (f > max) {
      max = f;
      maxAt = time_after_midnight(day.dayNumber, ticks_to_cs(ticks));
    }
    if (f < min) {
      min = f;
      minAt = time_after_midnight(day.dayNumber, ticks_to_cs(ticks));
    }
  }
};

enum class Ticks {
  Ordered,     // in reading order, with gaps
  Any,         // anything
  Dense,       // every mains period, in order, across a change of the upper tick word
  DenseBlips,  // the same, the second half with now and then a record out of order, some far away
};

struct Case {
  const char* name;
  DateTime start, end;
  int dayOffset;  // which day of the view the file is
  Ticks ticks;
};

uint32_t next_ticks(Ticks kind, uint32_t i, uint32_t ticks, std::mt19937& rng) {
  switch (kind) {
    case Ticks::Ordered: return ticks + (rng() % 40 == 0 ? rng() % 3000 : rng() % 3);
    case Ticks::Any: return rng() % 3 == 0 ? uint32_t(rng()) : rng() % TICKS_PER_DAY;
    // Four steps in every eleven records make about 0.364 ticks, or 20 ms, a record, which is the
    // 50 Hz period. 200000 records advance some 72700 ticks, so starting 9000 short of a multiple
    // of 65536 makes the upper word change on the way.
    case Ticks::Dense: return i == 0 ? 3 * 65536 - 9000 : ticks + (i % 11 < 4);
    case Ticks::DenseBlips: break;
  }
  if (i == 0) return 5 * 65536 - 30000;
  if (i > 100000 && rng() % 1000 == 0) return rng() % 2 ? ticks - rng() % 2000 : rng() % TICKS_PER_DAY;  // a blip
  return ticks + (i % 11 < 4);
}

class BlockSummaries : public GraphFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(BlockSummaries, MatchRecordByRecordPlacementWhateverTheRuns) {
  const Case& c = GetParam();
  view(c.start, c.end);
  const GraphView& v = g_graph.view;
  // The end is worked out from 600 whole columns, not taken from the case, so the span agrees with
  // the column width in use.
  DateTime end = offset_by_centiseconds(600 * v.cs_per_column, v.start);
  uint32_t span = 0;
  centiseconds_between(end, v.start, &span);
  DayPlacement day;
  day.dayNumber = day_number(v.start) + c.dayOffset;
  // Where the file's midnight lies relative to the view start. For a view from noon and the file
  // of the second day this is 24 h - 12 h, so a record at 00:00 falls 12 hours into the view.
  day.base = int64_t(c.dayOffset) * CS_PER_DAY - time_of_day_cs(v.start);
  day.span = span;
  day.csPerColumn = v.cs_per_column;

  // A fixed seed gives the same records on each run, so a failure can be repeated.
  std::mt19937 rng(42);
  std::vector<uint8_t> bytes;
  uint32_t ticks = 0, last = 0;
  bool dense = c.ticks == Ticks::Dense || c.ticks == Ticks::DenseBlips;
  for (uint32_t i = 0; i < (dense ? 200000u : 60000u); ++i) {
    uint32_t t = next_ticks(c.ticks, i, last, rng);
    ticks = t;
    // A record behind the clock leaves it alone and the next one carries on from there; a record
    // ahead of it becomes the new clock value.
    if (c.ticks != Ticks::DenseBlips || t >= last) last = t;  // a blip does not move the clock
    // One record in 500 has lost voltage; the others lie between 19500 and 20499 us, about 51.28
    // down to 48.78 Hz. The next line now and then puts in any 16-bit value at all.
    uint16_t period = rng() % 500 == 0 ? PERIOD_NO_VOLTAGE : uint16_t(19500 + rng() % 1000);
    if (rng() % 20000 == 0) period = uint16_t(rng());
    for (int k = 0; k < 4; ++k) bytes.push_back(uint8_t(ticks >> (8 * k)));
    bytes.push_back(uint8_t(period));
    bytes.push_back(uint8_t(period >> 8));
  }
  uint32_t n = uint32_t(bytes.size() / 6);
  Reference ref;
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* r = &bytes[6 * i];
    // The top byte is widened before its shift, since shifting it by 24 as an int could run into
    // the sign bit.
    ref.add(day, uint32_t(r[0] | r[1] << 8 | r[2] << 16) | uint32_t(r[3]) << 24, uint16_t(r[4] | r[5] << 8));
  }
  // The same records in runs of uneven length, merged in order.
  graph_reset();
  // Static, so it still holds the previous run when the loop comes round and has to be cleared
  // before each use.
  static BlockSummary s;
  uint32_t counted = 0;
  // Run lengths go 1, 4, 13, 40, 121 and so on, wrapping to stay within 1 to 7919, so the cuts
  // fall at irregular places inside columns.
  for (uint32_t at = 0, len = 1; at < n; at += len, len = len * 3 % 7919 + 1) {
    len = std::min(len, n - at);
    block_summary_clear(&s);
    summarise_records(day, &bytes[6 * size_t(at)], len, &s);
    merge_summary(s);
    counted += s.counted;
  }
  EXPECT_EQ(counted, ref.counted) << c.name << ": the progress count";
  for (int i = 0; i < COLUMNS; ++i) {
    const ColumnSummary &a = g_graph.columns[i], &b = ref.columns[i];
    ASSERT_EQ(a.count, b.count) << c.name << " column " << i;
    ASSERT_EQ(a.max, b.max) << c.name << " column " << i;
    ASSERT_EQ(a.min, b.min) << c.name << " column " << i;
    ASSERT_EQ(a.first, b.first) << c.name << " column " << i;
    ASSERT_EQ(a.last, b.last) << c.name << " column " << i;
    // Adding floats run by run rounds differently from adding them one at a time, so only the sum
    // gets a tolerance, 0.1 percent; the other fields must match exactly.
    ASSERT_NEAR(a.sum, b.sum, 1e-3 * std::max(1.0f, b.sum)) << c.name << " column " << i;
  }
  EXPECT_EQ(g_graph.view.overall_max, ref.max);
  EXPECT_EQ(g_graph.view.overall_min, ref.min);
  if (ref.max > 0.0f) { EXPECT_EQ(g_graph.view.overall_max_at, ref.maxAt) << c.name; }
  if (ref.min < 200.0f) { EXPECT_EQ(g_graph.view.overall_min_at, ref.minAt) << c.name; }
}

// The dense records start at about 02:51 and run past 03:00, the end of their hour view. Those
// with blips start at about 04:32 and pass 05:00 before the first blip, so one hour view has
// records before its start and the other beyond its end.
INSTANTIATE_TEST_SUITE_P(
    Views, BlockSummaries,
    ::testing::Values(Case{"day view, first day", at(15, 1, 2024), at(15, 1, 2024, 24), 0, Ticks::Ordered},
                      Case{"day view from noon, second day", at(15, 1, 2024, 12), at(16, 1, 2024), 1, Ticks::Ordered},
                      Case{"hour view", at(15, 1, 2024, 0, 5), at(15, 1, 2024, 1), 0, Ticks::Ordered},
                      Case{"minute view", at(15, 1, 2024, 0, 0, 5), at(15, 1, 2024, 0, 1), 0, Ticks::Ordered},
                      Case{"month view, day 20", at(1, 1, 2024), at(20, 1, 2024), 19, Ticks::Ordered},
                      Case{"day view, any order", at(15, 1, 2024), at(15, 1, 2024, 24), 0, Ticks::Any},
                      Case{"month view, any order", at(1, 1, 2024), at(20, 1, 2024), 3, Ticks::Any},
                      Case{"dense day view", at(15, 1, 2024), at(15, 1, 2024, 24), 0, Ticks::Dense},
                      Case{"dense hour view", at(15, 1, 2024, 2), at(15, 1, 2024, 3), 0, Ticks::Dense},
                      Case{"dense month view", at(1, 1, 2024), at(20, 1, 2024), 3, Ticks::Dense},
                      Case{"dense quarter view", at(1, 1, 2024), at(20, 3, 2024), 40, Ticks::Dense},
                      Case{"dense day view with blips", at(15, 1, 2024), at(15, 1, 2024, 24), 0, Ticks::DenseBlips},
                      Case{"dense hour view with blips, records before", at(15, 1, 2024, 5), at(15, 1, 2024, 6), 0,
                           Ticks::DenseBlips},
                      Case{"dense hour view with blips, records beyond", at(15, 1, 2024, 4), at(15, 1, 2024, 5), 0,
                           Ticks::DenseBlips},
                      Case{"dense month view with blips", at(1, 1, 2024), at(20, 1, 2024), 3, Ticks::DenseBlips}),
    tirva_test::NamedBy<&Case::name>{});

}  // namespace
