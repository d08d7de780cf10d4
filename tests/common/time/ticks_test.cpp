/*
 * Checks the conversion of times of day to BIOS ticks and back to seconds, and how moments in
 * standard time fall on a date and a tick. The forward direction is compared with integer
 * arithmetic for each millisecond of a day; tables cover rounding and the change of day.
 */
#include "common/time/ticks.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/time/standard_time.h"

namespace {

using std::chrono::milliseconds;

// The timer's count in plain integers, kept within the BIOS day.
uint32_t oracle_ticks_of_ms(uint64_t ms) {
  // The product needs 64 bits: a day's 86400000 ms times 1193180 is about 10^14. Dividing in two
  // steps cuts to the same whole number as one division would.
  uint32_t t = uint32_t(ms * 1193180u / 65536u / 1000u);
  return t > 0x1800AF ? 0x1800AF : t;
}

TEST(Ticks, EveryMillisecondOfTheDayAsTheTimerCountsIt) {
  for (uint32_t ms = 0; ms < MS_PER_DAY; ++ms)
    ASSERT_EQ(ticks_of_time_of_day(milliseconds(ms)), oracle_ticks_of_ms(ms)) << ms;
  EXPECT_EQ(ticks_of_time_of_day(milliseconds(MS_PER_DAY - 1)), LAST_TICK_OF_DAY);
  // 24 hours are 1573040.04 ticks: the day's last 2 ms stay on the BIOS day's last tick.
  EXPECT_EQ(ticks_of_time_of_day(milliseconds(MS_PER_DAY)), LAST_TICK_OF_DAY);
  // Times before midnight stop at tick 0 and don't wrap to a huge unsigned count.
  EXPECT_EQ(ticks_of_time_of_day(milliseconds(-1)), 0u);
  EXPECT_EQ(TICKS_PER_DAY, 1573040u);
}

TEST(Ticks, SecondsAndCentisecondsOfATickCount) {
  // Centiseconds are cut and seconds rounded: tick 10 is 0.549 s, giving 54 and 1. The last tick
  // rounds up to 86400, one more than the last second of a day.
  const struct {
    uint32_t ticks;
    uint64_t cs;
    uint32_t nearestSecond;
  } cases[] = {{0, 0, 0},
               {9, 49, 0},
               {10, 54, 1},
               {18, 98, 1},
               {59659, 327680, 3277},
               {65536, 359959, 3600},
               {LAST_TICK_OF_DAY, 8639994, 86400}};
  for (const auto& c : cases) {
    EXPECT_EQ(ticks_to_centiseconds(c.ticks), c.cs) << c.ticks;
    EXPECT_EQ(ticks_to_nearest_second(c.ticks), c.nearestSecond) << c.ticks;
    EXPECT_EQ(ticks_to_seconds(c.ticks), double(c.ticks) * 65536.0 / 1193180.0);
    EXPECT_EQ(ticks_to_ms(c.ticks), double(c.ticks) * 65536000.0 / 1193180.0);
  }
  // The range covers two days, so results past the last tick of a day must come out unclamped.
  for (uint64_t cs = 0; cs < 2 * 8640000; cs += 7) ASSERT_EQ(centiseconds_to_ticks(cs), cs * 1193180 / 6553600) << cs;
}

TEST(StandardTime, MomentsFallOnTheirDayAndTick) {
  // A full day of milliseconds moves on to tick 0 of the next date, while -1 falls on the last
  // tick of the date before.
  const struct {
    CivilDate date;
    int64_t ms;
    DayTicks at;
  } cases[] = {
      {{1997, 10, 25}, 0, {{1997, 10, 25}, 0}},
      {{1997, 10, 25}, 999, {{1997, 10, 25}, 18}},
      {{1997, 10, 25}, MS_PER_DAY - 1, {{1997, 10, 25}, LAST_TICK_OF_DAY}},
      {{1997, 10, 25}, MS_PER_DAY, {{1997, 10, 26}, 0}},
      {{2024, 2, 28}, MS_PER_DAY + 3600000, {{2024, 2, 29}, 65543}},
      {{1970, 1, 1}, -1, {{1969, 12, 31}, LAST_TICK_OF_DAY}},
  };
  for (const auto& c : cases) EXPECT_EQ(day_ticks_of(standard_time_of(c.date, milliseconds(c.ms))), c.at) << c.ms;
}

TEST(StandardTime, FromUtcWithTheZonesOffsetRoundedDown) {
  using Seconds = std::chrono::duration<double>;
  const std::chrono::seconds east(3 * 3600), west(-5 * 3600);
  const double moments[] = {0.0, 0.0004, 1e9 + 0.9996, -0.0004, 1.7e9 + 0.123456, 86400.5};
  for (double e : moments) {
    const std::chrono::sys_time<Seconds> utc{Seconds(e)};
    EXPECT_EQ(standard_time_of_utc(utc, east).time_since_epoch().count(), int64_t(std::floor((e + 10800) * 1000.0)))
        << e;
    // Flooring differs from cutting below zero: -0.0004 s with the western offset is -18000000.4
    // ms and must give -18000001.
    EXPECT_EQ(standard_time_of_utc(utc, west).time_since_epoch().count(), int64_t(std::floor((e - 18000) * 1000.0)))
        << e;
  }
  const std::chrono::sys_days day = std::chrono::sys_days(std::chrono::year(2024) / 2 / 29);
  // 21:00 UTC on 28 February is already midnight three hours further east, so the date is the
  // 29th.
  EXPECT_EQ(day_ticks_of(standard_time_of_utc(day - std::chrono::hours(3), east)), (DayTicks{{2024, 2, 29}, 0}));
}

}  // namespace
