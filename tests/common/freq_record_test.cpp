/*
 * Checks the conversions between BIOS ticks, clock times, periods and frequencies, and the
 * building of day file names and decoding of record bytes. Tables pin chosen values and limits,
 * while the tick to clock conversion is also compared with integer arithmetic over the whole day.
 */
#include "common/freq_record.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The expected tenths include half a second that the conversion adds: tick 10 is 0.549 s and shows
// as 1.0, tick 0 shows as 0.5.
struct ClockCase {
  uint32_t ticks;
  unsigned h, m, s, tenths;
};

TEST(TicksToClock, ShownTimesOfTheDay) {
  const ClockCase cases[] = {
      {0, 0, 0, 0, 5},     {9, 0, 0, 0, 9},       {10, 0, 0, 1, 0},       {18, 0, 0, 1, 4},
      {65536, 1, 0, 0, 0}, {786520, 12, 0, 0, 4}, {1573039, 24, 0, 0, 4},
  };
  for (const ClockCase& c : cases) {
    ClockTime t = ticks_to_clock(c.ticks);
    EXPECT_EQ(t.hours, c.h) << c.ticks;
    EXPECT_EQ(t.minutes, c.m) << c.ticks;
    EXPECT_EQ(t.seconds, c.s) << c.ticks;
    EXPECT_EQ(t.tenths, c.tenths) << c.ticks;
  }
}

// Exact rational arithmetic: x = (ticks * 65536 + 596590) / 1193180. Only where x
// falls exactly on a tenth (ticks a multiple of 59659) may the rounding of the
// extended-precision quotient give the tenth below.
TEST(TicksToClock, EveryTickOfTheDayMatchesExactArithmetic) {
  int onBoundary = 0;
  for (uint32_t ticks = 0; ticks < TICKS_PER_DAY; ++ticks) {
    // Numerator and denominator are both doubled against the formula above, which leaves the
    // quotient unchanged.
    uint64_t num = uint64_t(ticks) * 131072 + 1193180, den = 2386360;
    uint64_t exactTenths = num * 10 / den;
    ClockTime t = ticks_to_clock(ticks);
    ASSERT_LT(t.minutes, 60u);
    ASSERT_LT(t.seconds, 60u);
    ASSERT_LT(t.tenths, 10u);
    uint64_t got = (uint64_t(t.hours) * 3600 + t.minutes * 60 + t.seconds) * 10 + t.tenths;
    if (num * 10 % den == 0) {
      ++onBoundary;
      ASSERT_TRUE(got == exactTenths || got + 1 == exactTenths) << ticks;
    } else {
      ASSERT_EQ(got, exactTenths) << ticks;
    }
  }
  // Tick 0 is a boundary too, hence the plus one: 1573040 / 59659 gives 26, so 27 boundaries are
  // expected.
  EXPECT_EQ(onBoundary, int(TICKS_PER_DAY / 59659 + 1));
}

TEST(ClockToTicks, TruncatedIntegerArithmetic) {
  struct Case {
    uint8_t h, m, s;
    uint32_t ticks;
  };
  // The figures fit 18.206 ticks per second with the fraction cut: 43200 s give 786499.2, so
  // 786499.
  const Case cases[] = {{0, 0, 0, 0}, {0, 0, 1, 18}, {12, 0, 0, 786499}, {24, 0, 0, 1572998}, {23, 59, 59, 1572980}};
  for (const Case& c : cases) EXPECT_EQ(clock_to_ticks(c.h, c.m, c.s), c.ticks) << int(c.h);
  // The last ticks of the day lie past even the full-day range.
  EXPECT_LT(clock_to_ticks(24, 0, 0), TICKS_PER_DAY - 41);
}

TEST(HzToPeriod, EntryLimitsAndCommonValues) {
  struct Case {
    double hz;
    uint16_t period;
  };
  // The period is cut, not rounded: 47 Hz is 21276.6 microseconds and gives 21276.
  const Case cases[] = {{50.0, 20000}, {49.2, 20325}, {47.0, 21276}, {25.0, 40000}, {100.0, 10000}};
  for (const Case& c : cases) EXPECT_EQ(hz_to_period(c.hz), c.period) << c.hz;
}

TEST(HzToPeriod, OutOfRangeSaturates) {
  EXPECT_EQ(hz_to_period(0.0), 0xFFFF);
  // 10 Hz would need 100000 microseconds, more than 16 bits hold, so it stops at the largest value
  // and doesn't wrap.
  EXPECT_EQ(hz_to_period(10.0), 0xFFFF);
  EXPECT_EQ(hz_to_period(-5.0), 0);
}

TEST(PeriodConversions, HertzAndMillihertz) {
  EXPECT_DOUBLE_EQ(period_to_hz(20000), 50.0);
  // The no-voltage marker converts like any other number, to about 15.26 Hz; a caller has to test
  // for it beforehand.
  EXPECT_DOUBLE_EQ(period_to_hz(PERIOD_NO_VOLTAGE), 1000000.0 / 65535.0);
  struct Case {
    uint16_t period;
    int32_t mhz;
  };
  const Case cases[] = {{20000, 50000}, {21278, 46996}, {1, 1000000000}, {0xFFFF, 15259}};
  for (const Case& c : cases) EXPECT_EQ(period_to_mhz(c.period), c.mhz) << c.period;
}

TEST(DayFileName, DigitsAndExtension) {
  struct Case {
    uint16_t y;
    uint8_t m, d;
    const char* name;
  };
  const Case cases[] = {{1997, 10, 25, "19971025.frq"}, {2024, 1, 31, "20240131.frq"}, {5, 1, 2, "00050102.frq"}};
  for (const Case& c : cases) {
    char out[13];
    EXPECT_STREQ(day_file_name(out, c.y, c.m, c.d), c.name);
  }
}

TEST(DayFileName, NonsenseDateStaysInsideThirteenBytes) {
  // Twelve characters and the terminator take thirteen bytes; the fourteenth is a guard that must
  // keep its 'Z'.
  char out[14];
  std::memset(out, 'Z', sizeof out);
  day_file_name(out, 65535, 255, 255);
  EXPECT_EQ(std::strlen(out), 12u);
  EXPECT_EQ(out[13], 'Z');
}

TEST(FreqRecord, DecodesLittleEndianBytes) {
  const uint8_t b[6] = {0xAF, 0x00, 0x18, 0x00, 0x20, 0x4E};
  FreqRecord r = freq_record_from_bytes(b);
  EXPECT_EQ(uint32_t(r.ticks), 0x1800AFu);
  EXPECT_EQ(uint16_t(r.periodUs), 20000);
}

}  // namespace
