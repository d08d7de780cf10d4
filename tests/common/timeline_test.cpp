// The records of a day file laid out in bulk give the same slices and spans as laid out
// one reading at a time.
#include "common/timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

#include "common/freq_record.h"
#include "common/time/ticks.h"

namespace {

constexpr int64_t DAY0 = 10000 * US_PER_DAY;

struct Recorded : TimelineSink {
  std::vector<std::tuple<int64_t, uint64_t, uint64_t, uint8_t>> slices;
  std::vector<std::tuple<SpanKind, int64_t, int64_t>> spans;
  void slice(const Slice& s) override { slices.emplace_back(s.startUs, s.cycles, s.durationUs, s.flags); }
  void span(SpanKind kind, int64_t fromUs, int64_t toUs) override { spans.emplace_back(kind, fromUs, toUs); }
};

struct Day {
  int64_t startUs;
  std::vector<FreqRecord> records;
};

// A reading every 20 ms from a centisecond of the day on, with a few periods around it.
void dense(std::vector<FreqRecord>* out, uint64_t fromCs, int n) {
  for (int i = 0; i < n; ++i)
    out->push_back({uint32_t(centiseconds_to_ticks(fromCs + 2 * uint64_t(i))), uint16_t(19950 + (i * 37) % 120)});
}

void lay_out(Timeline* t, const std::vector<Day>& days, bool bulk) {
  for (const Day& d : days) {
    timeline_day(t, d.startUs);
    if (!bulk) {
      for (const FreqRecord& r : d.records) timeline_reading(t, r.ticks, r.periodUs);
      continue;
    }
    std::vector<uint8_t> bytes;
    for (const FreqRecord& r : d.records)
      for (uint64_t v : {uint64_t(r.ticks), uint64_t(r.ticks) >> 8, uint64_t(r.ticks) >> 16, uint64_t(r.ticks) >> 24,
                         uint64_t(r.periodUs), uint64_t(r.periodUs) >> 8})
        bytes.push_back(uint8_t(v));
    timeline_readings(t, bytes.data(), uint32_t(d.records.size()));
  }
}

TEST(Timeline, RecordsInBulkAsReadingByReading) {
  std::vector<Day> days{{DAY0, {}}, {DAY0 + US_PER_DAY, {}}};
  std::vector<FreqRecord>& first = days[0].records;
  dense(&first, 8639000, 300);                               // the last minute but four seconds
  first.push_back({first.back().ticks, PERIOD_NO_VOLTAGE});  // a loss and back
  dense(&first, 8639700, 50);
  first.push_back({first.back().ticks + 1, 0});  // nothing known
  dense(&first, 8639900, 20);                    // 2 s without readings before
  // The next day starts with a reading in the same tick of the day as the last one.
  std::vector<FreqRecord>& second = days[1].records;
  second.push_back(first.back());
  dense(&second, 8639900, 20);
  const HoldRule rule{1, false};
  const int64_t from = DAY0 + US_PER_DAY - 100 * US_PER_S, to = DAY0 + 2 * US_PER_DAY;

  Recorded got[2];
  uint64_t inside[2], outside[2];
  for (int bulk = 0; bulk < 2; ++bulk) {
    Timeline t;
    timeline_begin(&t, &got[bulk], from, rule, 20000);
    t.lowPeriodUs = 19990;
    t.highPeriodUs = 20030;
    lay_out(&t, days, bulk != 0);
    inside[bulk] = t.cyclesInside;
    outside[bulk] = t.cyclesOutside;
    timeline_end(&t, to);
  }
  EXPECT_EQ(got[1].slices, got[0].slices);
  EXPECT_EQ(got[1].spans, got[0].spans);
  EXPECT_EQ(inside[1], inside[0]);
  EXPECT_EQ(outside[1], outside[0]);
  EXPECT_GT(inside[0], 0u);
  EXPECT_GT(outside[0], 0u);
  // Between the days' readings a day without any.
  EXPECT_TRUE(std::any_of(got[0].spans.begin(), got[0].spans.end(), [](const auto& x) {
    return std::get<0>(x) == SpanKind::Missing && std::get<2>(x) - std::get<1>(x) > US_PER_DAY - 10 * US_PER_S;
  }));
}

}  // namespace
