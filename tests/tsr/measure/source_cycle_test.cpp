// Periods rounded to whole µs for the day file, the remainder carried on.
#include "tsr/measure/source_cycle.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(PeriodRounding, ManyPeriodsSumToTheirTrueLengthEachWithinAMicrosecond) {
  for (double us : {20001.7, 20040.08, 16666.6667, 19999.5, 20000.0, 17543.86}) {
    tsr::PeriodRounding r;
    double exact = 0, rounded = 0;
    for (int i = 0; i < 500; ++i) {
      tsr::Sample s = tsr::sample_of_period(r, true, us);
      ASSERT_TRUE(s.voltage);
      EXPECT_LE(std::fabs(double(s.periodUs) - us), 1.0) << us;
      exact += us, rounded += s.periodUs;
      EXPECT_LE(std::fabs(rounded - exact), 0.5 + 1e-6) << us << " after " << i + 1;
    }
  }
  // A loss ends the carry; the range's ends clip without carrying the excess along.
  tsr::PeriodRounding r;
  tsr::sample_of_period(r, true, 20000.4);
  EXPECT_FALSE(tsr::sample_of_period(r, false, 0).voltage);
  EXPECT_EQ(tsr::sample_of_period(r, true, 20000.4).periodUs, 20000);
  EXPECT_EQ(tsr::sample_of_period(r, true, 70000).periodUs, 0xFFFE);
  EXPECT_EQ(tsr::sample_of_period(r, true, 20000.2).periodUs, 20000);
}

}  // namespace
