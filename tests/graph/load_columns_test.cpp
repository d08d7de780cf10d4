// Loading day files into the column summaries.
#include <gtest/gtest.h>

#include <random>

#include "graph/load_columns.h"
#include "graph/load_pipeline.h"
#include "graph_fixture.h"

using namespace graph_test;

namespace {

// Writes day files of tick and period records, sets up a view and checks what load_columns leaves
// in the column summaries and the overall extremes. The order matters: view() fixes the start and
// the width of a column, and the load sorts records by these. Most tests use small files whose
// columns can be worked out by hand; the last compares a large load with a plain sequential
// reference. The results are read from the shared g_graph, which the base fixture resets before
// each test.
class LoadColumns : public GraphFixture {
 protected:
  const ColumnSummary& col(int i) { return g_graph.columns[i]; }
  int filled() {
    int n = 0;
    for (const ColumnSummary& c : g_graph.columns) n += c.count != 0;
    return n;
  }
};

// A day view has 14400 centiseconds to a column, so 12:00, or 4320000, falls in column 300. A
// period of 20000 microseconds is exactly 50 Hz, which allows exact comparison. A max of -1 marks
// a column without records.
TEST_F(LoadColumns, OneRecordMakesEveryFieldItsValue) {
  write_day(15, 1, 2024, {{ticks_at(12 * CS_PER_HOUR), 20000}});
  view(at(15, 1, 2024), at(15, 1, 2024, 24));
  load_columns();
  const ColumnSummary& c = col(300);
  EXPECT_EQ(c.count, 1);
  EXPECT_EQ(c.max, 50.0f);
  EXPECT_EQ(c.min, 50.0f);
  EXPECT_EQ(c.first, 50.0f);
  EXPECT_EQ(c.last, 50.0f);
  EXPECT_EQ(c.sum, 50.0f);
  EXPECT_EQ(filled(), 1);
  EXPECT_EQ(col(299).max, -1.0f);
  EXPECT_EQ(g_graph.view.overall_max, 50.0f);
  EXPECT_EQ(g_graph.view.overall_min, 50.0f);
}

// One hour is 360000 centiseconds, so column 25. The expected values go through period_frequency
// because period_of truncates: 49.5 Hz becomes period 20202, which reads back as slightly more
// than 49.5. The extremes lie in the middle records, so first and last cannot be mistaken for
// them.
TEST_F(LoadColumns, SeveralRecordsOfAColumnInReadingOrder) {
  uint32_t t = ticks_at(CS_PER_HOUR);
  write_day(15, 1, 2024,
            {{t, period_of(50.0)}, {t + 1, period_of(49.5)}, {t + 2, period_of(50.5)}, {t + 3, period_of(49.9)}});
  view(at(15, 1, 2024), at(15, 1, 2024, 24));
  load_columns();
  const ColumnSummary& c = col(25);
  EXPECT_EQ(c.count, 4);
  EXPECT_EQ(c.first, period_frequency(period_of(50.0)));
  EXPECT_EQ(c.last, period_frequency(period_of(49.9)));
  EXPECT_EQ(c.max, period_frequency(period_of(50.5)));
  EXPECT_EQ(c.min, period_frequency(period_of(49.5)));
}

TEST_F(LoadColumns, NoVoltageAndZeroPeriodsAreZeroHertz) {
  uint32_t t = ticks_at(6 * CS_PER_HOUR);
  // 2000 ticks are about 110 seconds, still inside the 144 seconds of column 150; 4000 ticks are
  // about 220 seconds and fall in the next column.
  write_day(15, 1, 2024, {{t, 20000}, {t + 1, PERIOD_NO_VOLTAGE}, {t + 2000, 0}, {t + 4000, 20100}});
  view(at(15, 1, 2024), at(15, 1, 2024, 24));
  load_columns();
  EXPECT_EQ(col(150).min, 0.0f);
  EXPECT_EQ(col(150).max, 50.0f);
  EXPECT_EQ(g_graph.view.overall_min, 0.0f);
  DateTime expected = at(15, 1, 2024);
  ticks_to_time(t + 1, &expected);  // the first of the two zero readings: ties keep the earlier
  EXPECT_EQ(g_graph.view.overall_min_at, expected);
  EXPECT_EQ(period_frequency(0), 0.0f);
  EXPECT_EQ(period_frequency(PERIOD_NO_VOLTAGE), 0.0f);
}

TEST_F(LoadColumns, AllFilesMissingLeavesTheResetValues) {
  view(at(1, 1, 2024), at(15, 2, 2024));
  // Set after view() and before the load, with a date outside the range, so that any write to it
  // by the load would show.
  g_graph.view.overall_max_at = at(9, 9, 2009, 9);
  load_columns();
  EXPECT_EQ(filled(), 0);
  EXPECT_EQ(g_graph.view.overall_max, 0.0f);
  EXPECT_EQ(g_graph.view.overall_min, 200.0f);
  EXPECT_EQ(g_graph.view.overall_max_at, at(9, 9, 2009, 9)) << "times keep their previous values";
  EXPECT_EQ(g_graph.recordsLoaded, 0u);
}

// The callback is a plain function without arguments, so its count has to live outside the test
// and be zeroed before use.
int g_services = 0;
void count_service() { ++g_services; }

TEST_F(LoadColumns, DaysWithoutFilesAreNotWaitedFor) {
  // The window is serviced only while a day is still being read: with no file at all,
  // nothing is read and nothing waited for.
  static DayJob jobs[MAX_LOAD_DAYS];
  g_services = 0;
  pipeline_run(jobs, MAX_LOAD_DAYS, nullptr, count_service);
  EXPECT_EQ(g_services, 0);
  EXPECT_EQ(g_graph.recordsLoaded, 0u);
}

// The dropped records carry the most extreme values, 47, 52 and 53 Hz. If one slipped in at either
// end, the overall minimum or maximum would change as well as the number of filled columns.
TEST_F(LoadColumns, RangeAcrossMidnightReadsBothDays) {
  // A day view from 12:00: the afternoon of the 15th, the morning of the 16th.
  write_day(15, 1, 2024,
            {{ticks_at(11 * CS_PER_HOUR), period_of(47.0)},  // before the start: dropped
             {ticks_at(12 * CS_PER_HOUR), period_of(49.0)},  // exactly the start: column 0
             {ticks_at(23 * CS_PER_HOUR), period_of(50.1)}});
  write_day(16, 1, 2024,
            {{ticks_at(6 * CS_PER_HOUR), period_of(51.0)},
             {ticks_at(12 * CS_PER_HOUR), period_of(52.0)},    // exactly the end: dropped
             {ticks_at(13 * CS_PER_HOUR), period_of(53.0)}});  // beyond: ignored
  view(at(15, 1, 2024, 12, 30), at(16, 1, 2024, 12));
  // The requested 12:30 is rounded down to the hour. The column numbers below count from 12:00, so
  // they would mean nothing if this failed.
  ASSERT_EQ(g_graph.view.start, at(15, 1, 2024, 12));
  load_columns();
  EXPECT_EQ(filled(), 3);
  EXPECT_EQ(col(0).count, 1);
  EXPECT_EQ(col(0).first, period_frequency(period_of(49.0)));
  EXPECT_EQ(col(275).count, 1);  // 23:00 = 11 h after the start
  EXPECT_EQ(col(450).count, 1);  // 06:00 next day = 18 h after the start
  EXPECT_EQ(g_graph.view.overall_max, period_frequency(period_of(51.0)));
  EXPECT_EQ(g_graph.view.overall_max_at.day, 16);
  EXPECT_EQ(g_graph.view.overall_max_at.hour, 6);
  EXPECT_EQ(g_graph.view.overall_min, period_frequency(period_of(49.0)));
  EXPECT_EQ(g_graph.view.overall_min_at.day, 15);
}

// The range includes its start and excludes its end. Tick 1573039 is 23:59:59.94, or 8639994
// centiseconds, and division by 14400 gives 599, the last column. Tick 0 of the next day would be
// column 600 and is not counted in recordsLoaded either.
TEST_F(LoadColumns, ExactlyAtTheStartIsColumnZeroAndExactlyAtTheEndIsDropped) {
  write_day(15, 1, 2024, {{0, period_of(49.0)}, {1573039, period_of(49.5)}});
  write_day(16, 1, 2024, {{0, period_of(51.0)}, {1, period_of(52.0)}});
  view(at(15, 1, 2024), at(15, 1, 2024, 24));
  load_columns();
  EXPECT_EQ(col(0).count, 1);
  EXPECT_EQ(col(0).first, period_frequency(period_of(49.0)));
  EXPECT_EQ(col(599).count, 1);
  EXPECT_EQ(g_graph.recordsLoaded, 2u);
  EXPECT_EQ(g_graph.view.overall_max, period_frequency(period_of(49.5)));
}

TEST_F(LoadColumns, PartialRecordAtTheEndIsIgnored) {
  write_day(15, 1, 2024, {{ticks_at(0), 20000}, {ticks_at(20000), 20000}}, 1);  // 13 bytes
  view(at(15, 1, 2024), at(15, 1, 2024, 24));
  load_columns();
  EXPECT_EQ(g_graph.recordsLoaded, 2u);
}

// The count stops at 32767, the largest signed 16-bit value, instead of turning negative. Readers
// of count must therefore take 32767 as that many or more.
TEST_F(LoadColumns, DenseColumnCountDoesNotWrap) {
  // 70000 readings in one tenth of a second of a minute view.
  std::vector<Rec> recs(70000, Rec{ticks_at(10 * CS_PER_HOUR), 20000});
  write_day(15, 1, 2024, recs);
  view(at(15, 1, 2024, 10), at(15, 1, 2024, 10, 1));
  load_columns();
  EXPECT_EQ(col(0).count, 32767);
  EXPECT_EQ(col(0).max, 50.0f);
}

TEST_F(LoadColumns, ProgressMarkIsErasedAfterwards) {
  std::vector<Rec> recs;
  for (uint32_t i = 0; i < 5000; ++i) recs.push_back({i * 300, 20000});
  write_day(15, 1, 2024, recs);
  view(at(15, 1, 2024), at(15, 1, 2024, 24));
  // Called directly, because the load removes the mark again before it returns and the test could
  // not otherwise see it.
  progress_mark(3000);
  bool marked = false;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) marked |= gfx::get_pixel(x, y) == 3;
  EXPECT_TRUE(marked) << "colour 3 after 3000 records";
  load_columns();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(gfx::get_pixel(x, y), gfx::BLACK);
}

// Random 32-bit ticks mostly lie far beyond the end of a day, and the 0 to 5 extra bytes never
// make a whole record. The checks ask only for consistent results: counts not negative, min not
// above max and a valid month and hour. The fixed seed makes a failure repeatable.
TEST_F(LoadColumns, DayFilesOfAnyContentDoNotBreakTheLoad) {
  std::mt19937 rng(7);
  for (int day = 1; day <= 31; ++day) {
    std::vector<Rec> recs(2000);
    for (Rec& r : recs) r = Rec{uint32_t(rng()), uint16_t(rng())};
    write_day(day, 1, 2024, recs, day % 6);
  }
  view(at(1, 1, 2024), at(20, 1, 2024));
  load_columns();
  for (const ColumnSummary& c : g_graph.columns) {
    ASSERT_GE(c.count, 0);
    if (c.count) { ASSERT_LE(c.min, c.max); }
  }
  const DateTime& t = g_graph.view.overall_max_at;
  EXPECT_GE(t.month, 1);
  EXPECT_LE(t.month, 12);
  EXPECT_LE(t.hour, 23);
}

// The load as the program once did it: every file of the range, record by record, in
// date-time arithmetic.
struct SequentialLoad {
  ColumnSummary columns[COLUMNS];
  float max = 0.0f, min = 200.0f;
  DateTime maxAt, minAt;
  void run(const GraphView& v, const std::filesystem::path& dir) {
    // The end comes from the column grid, not from the end the user asked for: for a day view, 600
    // columns of 14400 centiseconds make exactly 24 hours.
    DateTime end = offset_by_centiseconds(COLUMNS * v.cs_per_column, v.start);
    uint32_t span = 0;
    centiseconds_between(end, v.start, &span);
    // The day of the end is included, since a view that starts at noon ends in the middle of it.
    // Where the end is midnight, the filters below drop that day's records.
    for (int32_t d = day_number(v.start); d <= day_number(end); ++d) {
      DateTime date{};
      date_from_day_number(d, &date);
      char name[16];
      std::snprintf(name, sizeof name, "%04d%02d%02d.frq", date.year, date.month, date.day);
      std::ifstream file(dir / name, std::ios::binary);
      uint8_t b[6];
      while (file.read(reinterpret_cast<char*>(b), 6)) {
        DateTime t = date;
        // The ticks are stored low byte first. The top byte is made unsigned before the shift,
        // because shifting a value of 80h or more by 24 would not fit a signed int.
        ticks_to_time(uint32_t(b[0] | b[1] << 8 | b[2] << 16) | uint32_t(b[3]) << 24, &t);
        uint32_t off = 0;
        // A nonzero result means the record is earlier than the start of the view.
        if (centiseconds_between(t, v.start, &off) != 0) continue;
        if (off > span) continue;
        uint32_t column = off / v.cs_per_column;
        // An offset equal to the span passes the test above but divides to COLUMNS, one past the
        // array, so this line is what excludes the exact end.
        if (column >= COLUMNS) continue;
        float f = period_frequency(uint16_t(b[4] | b[5] << 8));
        ColumnSummary& c = columns[column];
        // The -1 in max is the mark of an unused column. It works because frequencies are not
        // negative, and a reading of 0 Hz still replaces it.
        if (c.max == -1.0f) {
          c.first = f;
          c.min = 1000.0f;
        }
        if (c.max < f) c.max = f;
        if (c.min > f) c.min = f;
        c.sum += f;
        c.count++;
        c.last = f;
        // Strict comparison keeps the time of the earliest reading among equals. That matters for
        // the minimum, where several no-voltage readings tie at 0 Hz.
        if (f > max) {
          max = f;
          maxAt = t;
        }
        if (f < min) {
          min = f;
          minAt = t;
        }
      }
    }
  }
};

TEST_F(LoadColumns, WorkersGiveWhatReadingFileAfterFileGives) {
  // A month view from the 20th: columns of 74.4 min that straddle midnights, files read
  // by several workers at once, a missing day and an empty one among them.
  std::mt19937 rng(11);
  for (int day = 20; day <= 31; ++day) {
    if (day == 23) continue;
    std::vector<Rec> recs;
    // Day 23 has no file and day 26 an empty one. The 31st has steps of at most 20 ticks instead
    // of 400, so its file is many times larger than the others and takes longer to read than its
    // neighbours.
    if (day != 26)
      for (uint32_t t = rng() % 50; t < TICKS_PER_DAY; t += 1 + rng() % (day == 31 ? 20 : 400)) {
        uint16_t period = rng() % 300 == 0 ? PERIOD_NO_VOLTAGE : uint16_t(19400 + rng() % 1200);
        recs.push_back({t, period});
      }
    write_day(day, 12, 2023, recs, day % 5);
  }
  // The 60 Hz reading is the highest of the whole range and lies in the last file written, so the
  // overall maximum has to come from there.
  write_day(1, 1, 2024, {{0, period_of(60.0)}, {5, period_of(40.0)}});
  view(at(20, 12, 2023), at(15, 1, 2024));
  ASSERT_EQ(g_graph.view.scale, SCALE_MONTH);
  SequentialLoad ref;
  // The reference needs the rounded start and column width, so it runs after view(). It keeps its
  // results in its own arrays and leaves g_graph untouched.
  ref.run(g_graph.view, hostDir);
  load_columns();
  if (pipeline_workers() == 0) GTEST_LOG_(INFO) << "one processor: no worker threads to compare";
  for (int i = 0; i < COLUMNS; ++i) {
    const ColumnSummary &a = col(i), &b = ref.columns[i];
    ASSERT_EQ(a.count, b.count) << "column " << i;
    ASSERT_EQ(a.max, b.max) << "column " << i;
    ASSERT_EQ(a.min, b.min) << "column " << i;
    ASSERT_EQ(a.first, b.first) << "column " << i;
    ASSERT_EQ(a.last, b.last) << "column " << i;
    // The sum alone gets a tolerance: float addition depends on the order and grouping of the
    // terms, and a column across midnight takes records from two files. The other fields do not
    // depend on rounding and must match exactly.
    ASSERT_NEAR(a.sum, b.sum, 1e-4 * std::max(1.0f, b.sum)) << "column " << i;
  }
  EXPECT_EQ(g_graph.view.overall_max, ref.max);
  EXPECT_EQ(g_graph.view.overall_max_at, ref.maxAt);
  EXPECT_EQ(g_graph.view.overall_min, ref.min);
  EXPECT_EQ(g_graph.view.overall_min_at, ref.minAt);
}

}  // namespace
