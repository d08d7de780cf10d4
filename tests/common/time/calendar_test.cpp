/*
 * Compares the calendar functions with a plain day counter over 130 years, then checks dates that
 * need rolling over and dates that must be rejected. The counter starts at 0 on 1 January 1970 and
 * serves as the expected day number, from which the weekday also follows.
 */
#include "common/time/calendar.h"

#include <gtest/gtest.h>

namespace {

// The oracle: a plain count of days, month by month.
unsigned oracle_month_days(int y, unsigned m) {
  static const unsigned days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : days[m - 1];
}

TEST(Calendar, EveryDayFrom1970To2099CountsAsAPlainLoopDoes) {
  int64_t n = 0;
  // One day before the loop's first date, so the next and previous day are checked from the very
  // first step, across the year's end.
  CivilDate before{1969, 12, 31};
  for (int y = 1970; y <= 2099; ++y) {
    EXPECT_EQ(civil_is_leap_year(y), oracle_month_days(y, 2) == 29) << y;
    for (unsigned m = 1; m <= 12; ++m) {
      ASSERT_EQ(civil_days_in_month(y, m), oracle_month_days(y, m)) << y << "-" << m;
      // The counter advances with the day but is not reset with it, so it runs on through months
      // and years.
      for (unsigned d = 1; d <= oracle_month_days(y, m); ++d, ++n) {
        const CivilDate date{uint16_t(y), uint8_t(m), uint8_t(d)};
        ASSERT_EQ(civil_days(date).count(), n) << y << "-" << m << "-" << d;
        ASSERT_EQ(civil_date_of(std::chrono::days(n)), date) << n;
        ASSERT_EQ(civil_day_of_week(y, m, d), (n + 4) % 7) << n;  // 1 January 1970 was a Thursday
        ASSERT_TRUE(civil_date_valid(y, m, d));
        ASSERT_EQ(civil_next_day(before), date) << n;
        ASSERT_EQ(civil_previous_day(date), before) << n;
        before = date;
      }
    }
  }
  // After the last day the counter stands one further, which is the number of 1 January 2100.
  EXPECT_EQ(n, civil_days(2100, 1, 1).count());
}

TEST(Calendar, DaysAndMonthsBeyondTheirRangeRollOver) {
  // Month 0 is December of the year before, and month -11 is twelve months before January, so 1997
  // becomes January 1996.
  const struct {
    int64_t y, m, d;
    CivilDate is;
  } cases[] = {
      {2024, 3, 0, {2024, 2, 29}},   {2023, 3, 0, {2023, 2, 28}},   {1997, 4, 31, {1997, 5, 1}},
      {1997, 13, 1, {1998, 1, 1}},   {1997, 0, 15, {1996, 12, 15}}, {1997, 1, 255, {1997, 9, 12}},
      {1997, 25, 10, {1999, 1, 10}}, {1997, -11, 1, {1996, 1, 1}},  {1969, 12, 32, {1970, 1, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(civil_date_of(civil_days(c.y, c.m, c.d)), c.is) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(civil_day_of_week(c.y, c.m, c.d), civil_day_of_week(c.is.year, c.is.month, c.is.day));
  }
  EXPECT_EQ(civil_days(1969, 12, 31).count(), -1);
  // 29 February 2000 lies in between, so reaching the same date a year later takes 366 days.
  EXPECT_EQ(civil_add_days({2000, 2, 28}, 366), (CivilDate{2001, 2, 28}));
  EXPECT_EQ(civil_add_days({2000, 3, 1}, -1), (CivilDate{2000, 2, 29}));
}

TEST(Calendar, OnlyRealDatesAreValid) {
  const struct {
    int y;
    unsigned m, d;
    bool valid;
  } cases[] = {
      {2000, 2, 29, true},   {1900, 2, 29, false},  {2024, 2, 29, true}, {2023, 2, 29, false},
      {1997, 4, 31, false},  {1997, 12, 31, true},  {1997, 1, 0, false}, {1997, 0, 1, false},
      {1997, 13, 1, false},  {1997, 1, 257, false},  // 257 is no day 1 in a byte
      {1997, 257, 1, false},
  };
  for (const auto& c : cases) EXPECT_EQ(civil_date_valid(c.y, c.m, c.d), c.valid) << c.y << "-" << c.m << "-" << c.d;
}

}  // namespace
