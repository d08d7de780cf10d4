// Reducing a day file's readings to the drawing's columns, extremes and lost-voltage spans.
#include "drawing/selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/day_file_reader.h"
#include "common/freq_record.h"

namespace {

// One reading in the order of its fields on disk; bytes_of makes the record from it.
struct Rec {
  uint32_t ticks;
  uint16_t period;
};

constexpr uint16_t NV = PERIOD_NO_VOLTAGE;

// Six bytes a reading, low byte first, because selection_add takes the records as raw bytes and
// not as structs.
std::vector<uint8_t> bytes_of(const std::vector<Rec>& recs) {
  std::vector<uint8_t> b;
  for (const Rec& r : recs) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(r.ticks >> (8 * i)));
    b.push_back(uint8_t(r.period));
    b.push_back(uint8_t(r.period >> 8));
  }
  return b;
}

// 1000..2000 ticks, 47.000..50.000 Hz (periods 20000..21276), ten columns of 100 ticks or so.
std::unique_ptr<Selection> select(const std::vector<Rec>& recs,
                                  DrawRequest r = {1997, 10, 25, 1000, 2000, 50000, 47000}, int columns = 10) {
  auto s = std::make_unique<Selection>();
  selection_begin(s.get(), r, columns);
  std::vector<uint8_t> b = bytes_of(recs);
  // The count is in records, not bytes.
  selection_add(s.get(), b.data(), uint32_t(recs.size()));
  // Only now is it known that no reading follows, which decides where lost voltage or a silence
  // still open at the end of the data stops.
  selection_end(s.get());
  return s;
}

TEST(DrawSelection, KeepsTheReadingsOfTheSpanAndTheBandInTheirColumns) {
  auto s = select({{999, 20000},   // before the span
                   {1000, 20100},  // the first tick of the span
                   {1001, 19999},  // 50.002 Hz, above the band
                   {1002, 21277},  // 46.998 Hz, below it
                   {1003, 20050},
                   {1004, 20010},
                   {1005, 0},      // no reading at all
                   {1500, 21276},  // 47.000 Hz, the band's edge
                   {2000, 20000},  // the last tick, 50.000 Hz, the other edge
                   {2001, 20200}});
  // Counted are the readings at 1000, 1003, 1004, 1500 and 2000. Both ends of the span and both
  // edges of the band belong to it.
  EXPECT_EQ(s->readings, 5u);
  const DrawColumn& first = s->columns[0];
  EXPECT_EQ(first.count, 3u);
  EXPECT_EQ(first.firstPeriod, 20100);
  EXPECT_EQ(first.lastPeriod, 20010);
  // A shorter period is a higher frequency, so minPeriod is the top of the column's trace and
  // maxPeriod its bottom.
  EXPECT_EQ(first.minPeriod, 20010);
  EXPECT_EQ(first.maxPeriod, 20100);
  // The column is asked of the axis, because the axis runs over whole seconds and its columns are
  // not exactly 100 ticks wide.
  EXPECT_EQ(s->columns[axis_column(s->axis, 1500)].count, 1u);
  EXPECT_EQ(s->columns.back().count, 1u);
  EXPECT_EQ(s->columns.back().firstPeriod, 20000);
  EXPECT_EQ(s->highest.period, 20000);
  EXPECT_EQ(s->highest.ticks, 2000u);
  EXPECT_EQ(s->lowest.period, 21276);
  EXPECT_EQ(s->lowest.ticks, 1500u);
  // The period 0 at tick 1005 means no reading; it must not open a lost-voltage span.
  EXPECT_TRUE(s->outages.empty());
}

TEST(DrawSelection, EqualExtremesKeepTheEarliestMomentInAnyReadingOrder) {
  // Both extremes occur twice, and the copy fed later has the earlier time. The earlier time must
  // win, so keeping whichever came first in the file is not enough.
  auto s = select({{1700, 20100}, {1200, 20100}, {1900, 20300}, {1300, 20300}});
  EXPECT_EQ(s->highest.ticks, 1200u);
  EXPECT_EQ(s->lowest.ticks, 1300u);
}

// A file's readings and the lost-voltage spans expected from them, cut to 1000..2000.
// noVoltageReadings counts only the markers that lie inside the span themselves.
struct OutageCase {
  const char* name;
  std::vector<Rec> recs;
  std::vector<OutageSpan> spans;
  uint32_t noVoltageReadings;
};

TEST(DrawSelection, LostVoltageRunsToTheNextReadingWithVoltageCutToTheSpan) {
  // A marker holds until the next reading with voltage, in the band or not: period 30000 at 1300
  // ends the loss. A marker at 500 with voltage back at 1300 gives 1000..1300 and a count of 0,
  // since the marker lies before the span. Losses at 1110..1120 and 1130..1140 share a column and
  // are joined into 1110..1140.
  const OutageCase cases[] = {
      {"inside", {{1100, 20000}, {1200, NV}, {1250, NV}, {1400, 20000}}, {{1200, 1400}}, 2},
      {"ended by a reading outside the band", {{1200, NV}, {1300, 30000}, {1400, 20000}}, {{1200, 1300}}, 1},
      {"begun before the span", {{500, NV}, {1300, 20000}}, {{1000, 1300}}, 0},
      {"ended after the span", {{1900, NV}, {2500, 20000}}, {{1900, 2000}}, 1},
      {"over the whole span", {{500, NV}, {2500, 20000}}, {{1000, 2000}}, 0},
      {"outside the span", {{100, NV}, {200, 20000}, {2100, NV}}, {}, 0},
      {"still lost at the end of the file", {{1200, NV}, {1300, NV}}, {{1200, 1300}}, 2},
      {"two within one column are one", {{1110, NV}, {1120, 20000}, {1130, NV}, {1140, 20000}}, {{1110, 1140}}, 2},
      {"two far apart stay two",
       {{1100, NV}, {1110, 20000}, {1800, NV}, {1810, 20000}},
       {{1100, 1110}, {1800, 1810}},
       2},
  };
  for (const OutageCase& c : cases) {
    auto s = select(c.recs);
    // The sizes must agree before the loop indexes both lists.
    ASSERT_EQ(s->outages.size(), c.spans.size()) << c.name;
    for (size_t i = 0; i < c.spans.size(); ++i) {
      EXPECT_EQ(s->outages[i].fromTicks, c.spans[i].fromTicks) << c.name;
      EXPECT_EQ(s->outages[i].toTicks, c.spans[i].toTicks) << c.name;
    }
    EXPECT_EQ(s->noVoltageReadings, c.noVoltageReadings) << c.name;
    // The marker is stored in the period field, so it could be mistaken for a very low or high
    // frequency.
    EXPECT_FALSE(s->highest.found && s->highest.period == NV) << c.name;
  }
}

TEST(DrawSelection, ASpanThatEndsBeforeItStartsHoldsNothing) {
  // The start is 2000 and the end 1000. Cut to them, the loss from 500 to 2500 would run backwards
  // from 2000 to 1000, so it has to be dropped.
  auto s = select({{500, NV}, {2500, 20000}, {2600, 20000}}, DrawRequest{1997, 10, 25, 2000, 1000, 50000, 47000});
  EXPECT_EQ(s->readings, 0u);
  EXPECT_TRUE(s->outages.empty());
}

TEST(DrawSelection, TheTraceBreaksOnlyAtTheFirstColumnAfterLostVoltage) {
  // The loss at 1300 ends with the reading at 1450, but that one is outside the band and is not
  // drawn. The break therefore falls on 1550, the first reading drawn after it, and 1750 joins on
  // without one.
  auto s = select({{1050, 20000}, {1250, 20000}, {1300, NV}, {1450, 30000}, {1550, 20000}, {1750, 20000}});
  std::vector<int> breaks;
  for (int c = 0; c < int(s->columns.size()); ++c)
    if (s->columns[size_t(c)].count && s->columns[size_t(c)].afterBreak) breaks.push_back(c);
  EXPECT_EQ(breaks, std::vector<int>{axis_column(s->axis, 1550)});
}

// Readings every 500 ticks (27 s) over 0..20000, ten columns of 110 s, silence after 60 s.
std::vector<Rec> every_500(uint32_t from, uint32_t to, std::vector<Rec> extra = {}) {
  std::vector<Rec> v;
  for (uint32_t t = from; t <= to; t += 500) v.push_back({t, 20000});
  for (const Rec& x : extra) {
    // Each extra reading goes where its time belongs, so the list stays in order. One at a tick
    // already present replaces that reading: {6000, 19000} takes the place of {6000, 20000}.
    auto at = std::find_if(v.begin(), v.end(), [&](const Rec& y) { return y.ticks >= x.ticks; });
    if (at != v.end() && at->ticks == x.ticks)
      *at = x;
    else
      v.insert(at, x);
  }
  return v;
}

TEST(DrawSelection, TheTraceBreaksWhereTheReadingsLeaveTheBandOrStop) {
  const DrawRequest r{1997, 10, 25, 0, 20000, 50000, 47000};
  auto cut = [](std::vector<Rec> v, uint32_t from, uint32_t to) {
    // The bounds themselves stay, since the readings at from and to are the two ends of the
    // silence expected.
    std::erase_if(v, [&](const Rec& x) { return x.ticks > from && x.ticks < to; });
    return v;
  };
  // A reading outside the band breaks the trace at the next one inside it, here 6500, but is no
  // silence. The pause from 4000 to 5500 is about 82 s, longer than the 60 s allowed, yet it fits
  // in one column and leaves no mark. A gap begun by lost voltage is an outage, not a silence. A
  // silence that runs to the end of the span breaks nothing, as no reading follows it.
  const struct {
    const char* name;
    std::vector<Rec> recs;
    std::vector<uint32_t> breaksAt;  // ticks of the first reading after each break
    std::vector<SilentSpan> silences;
  } cases[] = {
      {"readings all along", every_500(0, 20000), {}, {}},
      {"a reading above the band", every_500(0, 20000, {{6000, 19000}}), {6500}, {}},
      {"a reading below the band", every_500(0, 20000, {{6000, 21500}}), {6500}, {}},
      {"the recorder off", cut(every_500(0, 20000), 5500, 12500), {12500}, {{5500, 12500}}},
      {"a long pause within one column", cut(every_500(0, 20000), 4000, 5500), {}, {}},
      {"lost voltage up to the next reading", cut(every_500(0, 20000, {{6000, NV}}), 6000, 12500), {12500}, {}},
      {"nothing after the last reading", every_500(0, 15000), {}, {{15000, 20000}}},
      {"nothing before the first", every_500(3000, 20000), {3000}, {{0, 3000}}},
      {"two stops around one reading",
       cut(cut(every_500(0, 20000), 4000, 9000), 9000, 14000),
       {9000, 14000},
       {{4000, 9000}, {9000, 14000}}},
  };
  for (const auto& c : cases) {
    auto s = select(c.recs, r, 10);
    std::vector<int> breaks, want;
    for (int k = 0; k < int(s->columns.size()); ++k)
      if (s->columns[size_t(k)].count && s->columns[size_t(k)].afterBreak) breaks.push_back(k);
    // The expected breaks are given as ticks and turned into columns by the selection's own axis.
    for (uint32_t t : c.breaksAt) want.push_back(axis_column(s->axis, t));
    EXPECT_EQ(breaks, want) << c.name;
    ASSERT_EQ(s->silences.size(), c.silences.size()) << c.name;
    for (size_t i = 0; i < c.silences.size(); ++i) {
      EXPECT_EQ(s->silences[i].fromTicks, c.silences[i].fromTicks) << c.name;
      EXPECT_EQ(s->silences[i].toTicks, c.silences[i].toTicks) << c.name;
    }
  }
  // The recording rates stretch what counts as a stop.
  auto slow = std::make_unique<Selection>();
  // The last argument is the silence allowed, in seconds. The gap from 5500 to 12500 is about 384
  // s: a stop at 60 s, but not at 600 s.
  selection_begin(slow.get(), r, 10, 600);
  std::vector<uint8_t> b = bytes_of(cut(every_500(0, 20000), 5500, 12500));
  selection_add(slow.get(), b.data(), uint32_t(b.size() / 6));
  selection_end(slow.get());
  EXPECT_TRUE(slow->silences.empty());
}

// Keeps two kinds of extremes apart: highest and lowest come from the readings in the band, while
// span_highest and span_lowest also take in those outside it.
TEST(DrawSelection, ReadingsOutsideTheBandAreCountedWithTheSpansExtremes) {
  auto s = select({{999, 19000},     // before the span
                   {1100, 20500},    // in the band
                   {1200, 19990},    // 50.025 Hz, above it
                   {1300, 21300},    // 46.948 Hz, below it
                   {1400, 19990},    // the same later
                   {1500, NV},       // no voltage
                   {1600, 0},        // no reading
                   {2001, 18000}});  // after the span
  EXPECT_EQ(s->readings, 1u);
  // The readings at 1200, 1300 and 1400. Neither the marker, nor the period 0, nor the readings
  // outside the span count here.
  EXPECT_EQ(s->outOfBandReadings, 3u);
  EXPECT_EQ(s->highest.period, 20500);
  const Extreme hi = span_highest(*s), lo = span_lowest(*s);
  EXPECT_EQ(hi.period, 19990);
  // The same period comes again at 1400; the earlier moment is kept.
  EXPECT_EQ(hi.ticks, 1200u);
  EXPECT_EQ(lo.period, 21300);
  EXPECT_EQ(lo.ticks, 1300u);
}

TEST(DrawSelection, ReadingsInAnyOrderLandInTheColumnOfTheirTime) {
  // One reading a tick over an awkward span: in order (the quick column walk) and
  // reversed (a column looked up for every reading) must agree with axis_column.
  const DrawRequest r{2024, 2, 29, 777777, 781234, 60000, 40000};
  std::vector<Rec> recs;
  for (uint32_t t = r.startTicks; t <= r.endTicks; ++t) recs.push_back({t, 20000});
  std::vector<uint32_t> want(7, 0);
  auto s = select(recs, r, 7);
  // Counts the expected readings tick by tick, with axis_column as the reference for both feeding
  // orders.
  for (uint32_t t = r.startTicks; t <= r.endTicks; ++t) ++want[size_t(axis_column(s->axis, t))];
  std::reverse(recs.begin(), recs.end());
  auto reversed = select(recs, r, 7);
  for (size_t c = 0; c < want.size(); ++c) {
    // Equal counts would prove little for a column that no tick falls in.
    EXPECT_GT(want[c], 0u) << c;
    EXPECT_EQ(s->columns[c].count, want[c]) << c;
    EXPECT_EQ(reversed->columns[c].count, want[c]) << c;
  }
}

TEST(DrawSelection, ADenseDayGivesWhatAPlainModelOfTheColumnsGives) {
  // Readings a few ticks apart, wandering over the band's edges, with lost voltage now
  // and then: the columns and extremes against a model that takes one reading at a time.
  const DrawRequest r{1997, 10, 25, 300000, 900000, 50000, 49000};
  // A fixed seed, so each run checks the same readings.
  std::mt19937 rng(25101997);
  std::vector<Rec> recs;
  int period = 20200;
  // Readings come one to three ticks apart and begin 50000 ticks before the span and end as far
  // after it.
  for (uint32_t t = 250000; t < 950000; t += 1 + rng() % 3) {
    period = std::clamp(period + int(rng() % 41) - 20, 19900, 20500);
    // A marker replaces this one reading only; the walk goes on from the same period.
    recs.push_back({t, rng() % 5000 == 0 ? NV : uint16_t(period)});
  }
  struct Model {
    uint32_t count = 0;
    // lo starts at the largest value and hi at the smallest, so the first reading sets both.
    uint16_t lo = 0xFFFF, hi = 0, first = 0, last = 0;
  };
  auto s = select(recs, r, 97);
  std::vector<Model> model(97);
  Extreme highest, lowest;
  for (const Rec& x : recs) {
    if (x.period == NV || x.ticks < r.startTicks || x.ticks > r.endTicks) continue;
    int32_t mhz = period_to_mhz(x.period);
    if (mhz < int32_t(r.lowMhz) || mhz > int32_t(r.highMhz)) continue;
    // The column comes from the selection's own axis, so this checks how readings are gathered,
    // not how the axis divides the time.
    Model& m = model[size_t(axis_column(s->axis, x.ticks))];
    if (m.count++ == 0) m.first = x.period;
    m.last = x.period;
    m.lo = std::min(m.lo, x.period);
    m.hi = std::max(m.hi, x.period);
    // With the ticks rising, the strict comparison alone keeps the earliest of equal extremes.
    // model_of also has to compare the times, because its readings may be out of order.
    if (!highest.found || x.period < highest.period) highest = {true, x.period, x.ticks};
    if (!lowest.found || x.period > lowest.period) lowest = {true, x.period, x.ticks};
  }
  for (size_t c = 0; c < model.size(); ++c) {
    const DrawColumn& col = s->columns[c];
    ASSERT_EQ(col.count, model[c].count) << c;
    if (!col.count) continue;
    EXPECT_EQ(col.firstPeriod, model[c].first) << c;
    EXPECT_EQ(col.lastPeriod, model[c].last) << c;
    EXPECT_EQ(col.minPeriod, model[c].lo) << c;
    EXPECT_EQ(col.maxPeriod, model[c].hi) << c;
  }
  EXPECT_EQ(s->highest.period, highest.period);
  EXPECT_EQ(s->highest.ticks, highest.ticks);
  EXPECT_EQ(s->lowest.period, lowest.period);
  EXPECT_EQ(s->lowest.ticks, lowest.ticks);
}

// A plain model of the columns: one reading at a time, nothing skipped.
struct ColumnModel {
  uint32_t count = 0;
  uint16_t lo = 0xFFFF, hi = 0, first = 0, last = 0;
};

// What model_of works out by itself. Outages, silences, breaks and the count outside the band are
// not modelled; the long-run test compares those with a selection fed one reading at a time.
struct SelectionModel {
  std::vector<ColumnModel> columns;
  Extreme highest, lowest;
  uint32_t readings = 0, noVoltageReadings = 0;
};

// Applies the rules of the selection in the plainest way, one reading after another and without
// relying on their order. The axis is passed in, so that both sides put a tick in the same column.
SelectionModel model_of(const std::vector<Rec>& recs, const DrawRequest& r, const TimeAxis& axis) {
  SelectionModel m;
  m.columns.resize(size_t(axis.columns));
  for (const Rec& x : recs) {
    bool inSpan = x.ticks >= r.startTicks && x.ticks <= r.endTicks;
    // Adds 1 only for a marker inside the span. It has to come before the line below, which skips
    // the markers.
    if (x.period == NV) m.noVoltageReadings += inSpan;
    if (x.period == NV || x.period == 0 || !inSpan) continue;
    int32_t mhz = period_to_mhz(x.period);
    if (mhz < int32_t(r.lowMhz) || mhz > int32_t(r.highMhz)) continue;
    ColumnModel& c = m.columns[size_t(axis_column(axis, x.ticks))];
    if (c.count++ == 0) c.first = x.period;
    c.last = x.period;
    c.lo = std::min(c.lo, x.period);
    c.hi = std::max(c.hi, x.period);
    ++m.readings;
    // Meaningful only for an extreme already found; the found test comes first in both conditions
    // that use it.
    auto earlier = [&](const Extreme& e) { return x.period == e.period && x.ticks < e.ticks; };
    if (!m.highest.found || x.period < m.highest.period || earlier(m.highest)) m.highest = {true, x.period, x.ticks};
    if (!m.lowest.found || x.period > m.lowest.period || earlier(m.lowest)) m.lowest = {true, x.period, x.ticks};
  }
  return m;
}

// The selection fed in the pieces a reader hands out (pieceRecords each, the last shorter).
std::unique_ptr<Selection> select_in_pieces(const std::vector<Rec>& recs, const DrawRequest& r, int columns,
                                            uint32_t pieceRecords) {
  auto s = std::make_unique<Selection>();
  // Begun once and ended once for all the pieces, so whatever a run needs from the piece before
  // must be carried across selection_add calls.
  selection_begin(s.get(), r, columns);
  std::vector<uint8_t> b = bytes_of(recs);
  // i counts records and the byte offset is six times that. The last piece takes what is left: 100
  // readings in pieces of 77 go as 77 and 23.
  for (size_t i = 0; i < recs.size(); i += pieceRecords)
    selection_add(s.get(), b.data() + 6 * i, uint32_t(std::min<size_t>(pieceRecords, recs.size() - i)));
  selection_end(s.get());
  return s;
}

TEST(DrawSelection, LongRunsGiveWhatOneReadingAtATimeGives) {
  // Runs long enough to be taken as a whole, with what makes a run go reading by
  // reading: lost voltage, no reading, readings outside the band, ticks out of order,
  // equal extremes later in a run at an earlier moment, empty columns, a column across
  // an upper word of the ticks; fed whole, in a reader's pieces and in odd pieces
  // (tails of 16-reading groups, columns that begin inside a group).
  const DrawRequest r{1997, 10, 25, 40000, 260000, 50500, 49500};
  struct Case {
    const char* name;
    int columns;
    std::vector<Rec> recs;
  };
  // Three readings a tick with periods wandering between 19820 and 20180, inside the band. Only
  // the odd readings, one in oddOneIn on average, can therefore interrupt a run.
  auto dense = [](uint32_t from, uint32_t to, uint32_t seed, uint32_t oddOneIn) {
    std::mt19937 rng(seed);
    std::vector<Rec> v;
    int period = 20000;
    for (uint32_t t = from; t < to; ++t)
      for (int k = 0; k < 3; ++k) {  // three readings a tick
        period = std::clamp(period + int(rng() % 21) - 10, 19820, 20180);
        uint16_t p = uint16_t(period);
        // An oddOneIn of 0 means no odd readings, and testing it first keeps the remainder from
        // dividing by zero.
        if (oddOneIn && rng() % oddOneIn == 0) {
          // 19802 and 20202 are the last periods inside the band, 19000 and 21000 lie well outside
          // it.
          const uint16_t odd[] = {NV, 0, 19000, 21000, 19802, 20202};  // lost, none, out, out, edges
          p = odd[rng() % 6];
        }
        v.push_back({t, p});
      }
    return v;
  };
  std::vector<Case> cases = {
      {"in order, in the band", 13, dense(30000, 270000, 1, 0)},
      {"now and then odd readings", 13, dense(30000, 270000, 2, 997)},
      {"often odd readings", 7, dense(30000, 270000, 3, 61)},
      {"many columns, one across each upper word", 740, dense(0, 300000, 4, 4001)},
  };
  {
    // The filter below drops every third stretch of 20000 ticks, such as 80000 to 99999. With 37
    // columns of about 5950 ticks, each such stretch within the span leaves whole columns empty.
    std::vector<Rec> gaps = dense(30000, 270000, 5, 0), kept;  // empty columns between
    for (const Rec& x : gaps)
      if (x.ticks / 20000 % 3 != 1) kept.push_back(x);
    cases.push_back({"empty columns", 37, kept});
  }
  {
    std::vector<Rec> back = dense(30000, 270000, 6, 0);
    // With three readings a tick from 30000 on, these are the ticks from about 63300 to 73300, now
    // running backwards.
    std::reverse(back.begin() + 100000, back.begin() + 130000);                      // set back, inside columns
    // 300 readings, or 100 ticks' worth, jump from about 96700 to 146700, and the reading after
    // them is back at the earlier time.
    for (size_t i = 200000; i < 200300; ++i) back[i].ticks += 50000;                 // a jump ahead and back
    back.insert(back.begin() + 400000, back.begin() + 10000, back.begin() + 12000);  // written twice
    cases.push_back({"ticks out of order", 13, back});
  }
  {
    // The fastest and the slowest reading of a column twice, the later copy earlier in time.
    std::vector<Rec> ties = dense(30000, 270000, 7, 0);
    for (size_t at : {size_t(300000), size_t(300500)}) {
      ties[at].period = 19500;
      ties[at + 1000].period = 20500;
    }
    std::swap(ties[300000].ticks, ties[300500].ticks);
    std::swap(ties[301000].ticks, ties[301500].ticks);
    cases.push_back({"equal extremes", 13, ties});
  }
  for (const Case& c : cases) {
    // Fed one at a time, no run can form. This is the reference for what the model leaves out:
    // breaks, outages, silences and the count outside the band.
    auto oneByOne = select_in_pieces(c.recs, r, c.columns, 1);
    const SelectionModel m = model_of(c.recs, r, oneByOne->axis);
    // The division into pieces must not show in the result. 77 is no multiple of 16, so the pieces
    // end inside the groups of 16 and the groups fall differently each time.
    for (uint32_t piece : {uint32_t(c.recs.size()), DayFileReader::BLOCK_RECORDS, 1000003u, 77u}) {
      auto s = select_in_pieces(c.recs, r, c.columns, piece);
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      ASSERT_EQ(s->readings, m.readings);
      EXPECT_EQ(s->noVoltageReadings, m.noVoltageReadings);
      for (size_t k = 0; k < m.columns.size(); ++k) {
        const DrawColumn& col = s->columns[k];
        ASSERT_EQ(col.count, m.columns[k].count) << "column " << k;
        // An empty column has no periods worth comparing; its count of 0 was checked above.
        if (!col.count) continue;
        EXPECT_EQ(col.firstPeriod, m.columns[k].first) << "column " << k;
        EXPECT_EQ(col.lastPeriod, m.columns[k].last) << "column " << k;
        EXPECT_EQ(col.minPeriod, m.columns[k].lo) << "column " << k;
        EXPECT_EQ(col.maxPeriod, m.columns[k].hi) << "column " << k;
        EXPECT_EQ(col.afterBreak, oneByOne->columns[k].afterBreak) << "column " << k;
      }
      for (const auto& [got, want] : {std::pair{&s->highest, &m.highest}, std::pair{&s->lowest, &m.lowest}}) {
        EXPECT_EQ(got->period, want->period);
        EXPECT_EQ(got->ticks, want->ticks);
      }
      EXPECT_EQ(s->outOfBandReadings, oneByOne->outOfBandReadings);
      // A size mismatch ends the test here, before the loop reads past the shorter list.
      ASSERT_EQ(s->silences.size(), oneByOne->silences.size());
      for (size_t k = 0; k < s->silences.size(); ++k) {
        EXPECT_EQ(s->silences[k].fromTicks, oneByOne->silences[k].fromTicks);
        EXPECT_EQ(s->silences[k].toTicks, oneByOne->silences[k].toTicks);
      }
      ASSERT_EQ(s->outages.size(), oneByOne->outages.size());
      for (size_t k = 0; k < s->outages.size(); ++k) {
        EXPECT_EQ(s->outages[k].fromTicks, oneByOne->outages[k].fromTicks);
        EXPECT_EQ(s->outages[k].toTicks, oneByOne->outages[k].toTicks);
      }
    }
  }
}

// The axis begins at the whole second at or before the first tick and ends at the one at or after
// the last, so both ends of the span lie on it.
TEST(DrawSelection, TheAxisRunsOverWholeSecondsOfTheLogTablesClock) {
  struct AxisCase {
    uint32_t startTicks, endTicks, firstSecond, lastSecond;
  } cases[] = {
      {0, 1572998, 0, 86399},          // 00:00:00 .. 24:00:00 as the viewer passes it: 00:00:00.5 .. 23:59:58.1
      {786499, 802884, 43199, 44100},  // 12:00:00 .. 12:15:00: tick 786499 shows as 11:59:59.8
      {5000, 5000, 275, 276},          // a single tick still gets a second
  };
  for (const AxisCase& c : cases) {
    TimeAxis a = time_axis(c.startTicks, c.endTicks, 100);
    EXPECT_EQ(a.firstSecond, c.firstSecond) << c.startTicks;
    EXPECT_EQ(a.lastSecond, c.lastSecond) << c.startTicks;
    EXPECT_LE(double(a.firstSecond), ticks_seconds(c.startTicks));
    EXPECT_GE(double(a.lastSecond), ticks_seconds(c.endTicks));
    // The start falls in column 0, except for the single tick: 5000 is about 0.13 s into second
    // 275, and with 100 columns over that one second this is well past the first.
    EXPECT_EQ(axis_column(a, c.startTicks), c.startTicks == c.endTicks ? axis_column(a, c.endTicks) : 0);
  }
  // A reading sits where the log table's moment of it falls.
  TimeAxis minute = time_axis(0, 1083, 60);  // 00:00:00 .. 00:01:00, a column a second
  for (uint32_t t : {0u, 9u, 10u, 500u, 1000u}) {
    ClockTime shown = ticks_to_clock(t);
    // With a column a second the column number is the second shown: tick 9 gives 0, tick 10 gives
    // 1 and tick 1000 gives 55.
    EXPECT_EQ(axis_column(minute, t), int(shown.minutes * 60 + shown.seconds)) << t;
  }
  TimeAxis day = time_axis(0, 1572998, 24);
  EXPECT_EQ(axis_column(day, clock_to_ticks(12, 30, 0)), 12);
  // The last tick must fall in the last column and not in a 25th, which would index past the end.
  EXPECT_EQ(axis_column(day, 1572998), 23);
}

}  // namespace
