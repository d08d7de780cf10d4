// Round axis steps: few enough labels, and the finest round step that gives that.
#include "drawing/scales.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Whole intervals are counted: 3899 / 300 is 12 and passes, while 3900 / 300 is 13 and moves on to
// 600.
TEST(DrawScales, TimeStepIsTheFinestRoundStepWithAtMostTwelveIntervals) {
  const struct {
    uint32_t span, step;
  } cases[] = {{1, 1},      {12, 1},     {13, 2},     {60, 5},       {600, 60},      {1800, 300},
               {3600, 300}, {3899, 300}, {3900, 600}, {86400, 7200}, {93600, 10800}, {600000, 43200}};
  for (auto c : cases) EXPECT_EQ(time_step_seconds(c.span), c.step) << c.span;
}

// The ends lie strictly outside the values, so a single value of 50000 still gets an axis, at
// least 49995 to 50005 with step 5. The two values may come in either order. The decimals are just
// enough to write the step: three for 5 mHz, one for 200, none for 20000.
TEST(DrawScales, FrequencyAxisHoldsTheValuesOnRoundLabels) {
  const struct {
    int64_t low, high, step;
    int decimals;
  } cases[] = {{49888, 50000, 20, 2},     {50000, 50000, 5, 3}, {46996, 50000, 500, 1}, {49200, 50012, 200, 1},
               {25000, 100000, 20000, 0}, {49990, 49995, 5, 3}, {50010, 49990, 5, 3}};
  for (auto c : cases) {
    FrequencyScale s = frequency_scale(c.low, c.high);
    EXPECT_EQ(s.stepMhz, c.step) << c.low;
    EXPECT_EQ(s.decimals, c.decimals) << c.low;
    EXPECT_LT(s.bottomMhz, std::min(c.low, c.high)) << c.low;
    EXPECT_GT(s.topMhz, std::max(c.low, c.high)) << c.low;
    EXPECT_EQ(s.bottomMhz % s.stepMhz, 0) << c.low;
    EXPECT_EQ(s.topMhz % s.stepMhz, 0) << c.low;
    EXPECT_LE((s.topMhz - s.bottomMhz) / s.stepMhz, MAX_FREQUENCY_LABELS) << c.low;
  }
}

}  // namespace
