// Time arithmetic: day numbers, ticks, centisecond sums and differences, intervals.
#include <gtest/gtest.h>

#include "graph/date_time.h"

namespace {

// Checks calendar and clock arithmetic on DateTime values built by a small helper that takes day,
// month, year and then the time, which defaults to midnight. One test walks a long run of days
// against a running count; the others feed fixed cases through the conversions and compare the
// results, so a lost carry in one field fails the case. The helper narrows its ints without a
// range check, which lets cases hold day 0 or day 32.
DateTime date(int d, int m, int y, int h = 0, int mi = 0, int s = 0, int cs = 0) {
  return DateTime{uint8_t(d), uint8_t(m), uint16_t(y), uint8_t(h), uint8_t(mi), uint8_t(s), uint8_t(cs)};
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// Month runs from 1 to 12. This calendar is worked out apart from day_number, so the walk below
// has something independent to compare with.
int month_days(int y, int m) {
  static const int d[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : d[m - 1];
}

TEST(DayNumber, EveryDayFrom1980To2107CountsOnAndComesBack) {
  int32_t expected = day_number(date(1, 1, 1980));
  int days = 0;
  for (int y = 1980; y <= 2107; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= month_days(y, m); ++d, ++expected, ++days) {
        DateTime t = date(d, m, y, 13, 14, 15, 16);
        ASSERT_EQ(day_number(t), expected) << d << "." << m << "." << y;
        // The date starts as zeros and the time is already set, so equality with t shows that the
        // conversion fills in the date and leaves the time alone.
        DateTime back = date(0, 0, 0, 13, 14, 15, 16);
        date_from_day_number(expected, &back);
        ASSERT_EQ(back, t) << "time fields must stay";
      }
  // 128 years of 365 days give 46720; 31 leap days come on top, since 2100 is not a leap year.
  EXPECT_EQ(days, 46751);
  EXPECT_EQ(day_number(date(1, 1, 2000)), 2451545);
}

TEST(DayNumber, DayZeroIsTheLastDayOfTheMonthBefore) {
  EXPECT_EQ(day_number(date(0, 3, 2024)), day_number(date(29, 2, 2024)));
  EXPECT_EQ(day_number(date(0, 3, 2023)), day_number(date(28, 2, 2023)));
  EXPECT_EQ(day_number(date(0, 1, 2024)), day_number(date(31, 12, 2023)));
  EXPECT_EQ(day_number(date(32, 1, 2024)), day_number(date(1, 2, 2024)));
}

struct TicksCase {
  uint32_t ticks;
  DateTime time;
};

// 18 ticks at about 18.2065 a second last 0.9887 s, which gives 98 hundredths where rounding would
// give 99.
TEST(TicksToTime, TruncatesWithoutHalfSecond) {
  const TicksCase cases[] = {
      {0, date(0, 0, 0, 0, 0, 0, 0)},           {18, date(0, 0, 0, 0, 0, 0, 98)},
      {59659, date(0, 0, 0, 0, 54, 36, 80)},    {65536, date(0, 0, 0, 0, 59, 59, 59)},
      {1573039, date(0, 0, 0, 23, 59, 59, 94)},
  };
  for (const TicksCase& c : cases) {
    DateTime t{};
    ticks_to_time(c.ticks, &t);
    EXPECT_EQ(t, c.time) << c.ticks;
  }
}

struct AddCase {
  DateTime from;
  uint32_t cs;
  DateTime to;
};

// A day is 8640000 centiseconds. In the first case the single extra centisecond carries from
// 23:59:59.99 into 1 January, and the three days then lead to 4 January.
TEST(AddCentiseconds, CarriesThroughEveryField) {
  const AddCase cases[] = {
      {date(31, 12, 2023, 23, 59, 59, 99), 8640000u * 3 + 1, date(4, 1, 2024)},
      {date(28, 2, 2024, 23, 0, 0, 0), 3600u * 100, date(29, 2, 2024)},
      {date(15, 1, 2024, 10, 25, 13, 50), 50, date(15, 1, 2024, 10, 25, 14, 0)},
      {date(15, 1, 2024), 300u * 14400, date(15, 1, 2024, 12)},
      {date(1, 3, 2023), 0, date(1, 3, 2023)},
  };
  for (const AddCase& c : cases) {
    DateTime t = c.from;
    add_centiseconds(&t, c.cs);
    EXPECT_EQ(t, c.to) << c.cs;
    EXPECT_EQ(offset_by_centiseconds(c.cs, c.from), c.to);
  }
}

// The result is the first time minus the second, with -1 when the second is later. The preset 99
// shows that a zero difference is really written.
TEST(CentisecondsBetween, FailsForALaterSecondTime) {
  uint32_t cs = 99;
  EXPECT_EQ(centiseconds_between(date(5, 5, 2020, 10), date(5, 5, 2020, 10), &cs), 0);
  EXPECT_EQ(cs, 0u);
  EXPECT_EQ(centiseconds_between(date(5, 5, 2020, 10), date(5, 5, 2020, 10, 0, 0, 1), &cs), -1);
  EXPECT_EQ(centiseconds_between(date(5, 5, 2020), date(6, 5, 2020), &cs), -1);
  EXPECT_EQ(centiseconds_between(date(6, 5, 2020, 0, 0, 1), date(5, 5, 2020, 23, 59, 59), &cs), 0);
  EXPECT_EQ(cs, 200u);
  EXPECT_EQ(centiseconds_between(date(1, 3, 2024), date(1, 2, 2024), &cs), 0);
  EXPECT_EQ(cs, 29u * 8640000);
}

struct IntervalCase {
  DateTime from;
  DateTime interval;
  int sign;
  DateTime to;
};

// Months are added before the day is checked: 31 January plus one month is 31 February, which
// rolls to 3 March in 2023 and 2 March in 2024.
TEST(AddInterval, FieldByFieldThenTheDateRolls) {
  const IntervalCase cases[] = {
      {date(31, 1, 2023), date(0, 1, 0), +1, date(3, 3, 2023)},
      {date(31, 1, 2024), date(0, 1, 0), +1, date(2, 3, 2024)},
      {date(15, 1, 2024), date(0, 3, 0), -1, date(15, 10, 2023)},
      {date(15, 12, 2023), date(0, 3, 0), +1, date(15, 3, 2024)},
      {date(15, 3, 2024), date(0, 1, 0), -1, date(15, 2, 2024)},
      {date(1, 3, 2024), date(1, 0, 0), -1, date(29, 2, 2024)},
      {date(31, 12, 2023, 23, 55), date(0, 0, 0, 0, 10), +1, date(1, 1, 2024, 0, 5)},
      {date(1, 1, 2024, 0, 5), date(0, 0, 0, 0, 10), -1, date(31, 12, 2023, 23, 55)},
      {date(10, 6, 2024, 12, 0, 5), date(0, 0, 0, 0, 0, 10), -1, date(10, 6, 2024, 11, 59, 55)},
      {date(21, 1, 2024), date(10, 0, 0), +1, date(31, 1, 2024)},
      {date(31, 1, 2024), date(10, 0, 0), +1, date(10, 2, 2024)},
  };
  for (const IntervalCase& c : cases) {
    DateTime t = c.from;
    add_interval(&t, c.interval, c.sign);
    EXPECT_EQ(t, c.to) << int(c.from.day) << "." << int(c.from.month) << "." << c.from.year << " sign " << c.sign;
  }
}

}  // namespace
