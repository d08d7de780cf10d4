// Scale choice, rounding of the start, columns, rows of frequencies, grid labels.
#include <gtest/gtest.h>

#include <string>

#include "graph/graph_state.h"
#include "graph/scale.h"
#include "graph_fixture.h"
#include "pc/cp866.h"

using graph_test::at;

namespace {

// Checks how a requested time range becomes a view: the scale chosen, the start rounded down, the
// time width of a column, and the titles, rows and labels that follow from them. The functions
// pass their results through g_graph.view, so a test either calls choose_scale first or fills in
// the needed fields itself. The state is reset before each test.
class Scales : public ::testing::Test {
 protected:
  void SetUp() override { graph_reset(); }
};

struct ScaleCase {
  const char* name;
  DateTime start, end;
  int scale;         // 0: refused
  DateTime rounded;  // start after rounding
  uint32_t csPerColumn;
};

// The column width is the span of the view divided by 600: 60 seconds give 10 centiseconds, an
// hour gives 600. Months and quarters use real lengths, so 15 February 2024 gives 29 days and 1
// January gives 31 + 29 + 31 = 91. The 517-day case is 4466880000 centiseconds, more than 32 bits
// hold; wrapped, it would look like about 20 days and pass as a month.
TEST_F(Scales, ChoiceAndRoundingFollowTheRange) {
  const ScaleCase cases[] = {
      {"whole day as the service program passes it", at(25, 10, 1997), at(25, 10, 1997, 24), SCALE_DAY,
       at(25, 10, 1997), 14400},
      {"1:59.99 is a minute view", at(1, 1, 2024, 10, 0, 0), at(1, 1, 2024, 10, 1, 59, 99), SCALE_MINUTE,
       at(1, 1, 2024, 10), 10},
      {"2 minutes is a ten-minute view", at(1, 1, 2024, 10), at(1, 1, 2024, 10, 2), SCALE_TEN_MINUTES,
       at(1, 1, 2024, 10), 100},
      {"minute view rounds seconds to tens", at(1, 1, 2024, 10, 25, 17, 45), at(1, 1, 2024, 10, 26), SCALE_MINUTE,
       at(1, 1, 2024, 10, 25, 10), 10},
      {"hour view from 10:25:13", at(1, 1, 2024, 10, 25, 13), at(1, 1, 2024, 11, 25, 13), SCALE_HOUR,
       at(1, 1, 2024, 10, 20), 600},
      {"day view from 10:25:13", at(1, 1, 2024, 10, 25, 13), at(2, 1, 2024, 10, 25, 13), SCALE_DAY, at(1, 1, 2024, 10),
       14400},
      {"1 day 23:59:59.99 is still a day", at(1, 1, 2024), at(2, 1, 2024, 23, 59, 59, 99), SCALE_DAY, at(1, 1, 2024),
       14400},
      {"2 days is a month", at(15, 1, 2024, 8), at(17, 1, 2024, 8), SCALE_MONTH, at(15, 1, 2024), 31 * 14400},
      {"month from 15 February of a leap year", at(15, 2, 2024), at(20, 2, 2024), SCALE_MONTH, at(15, 2, 2024),
       29 * 14400},
      {"31 days 23:59:59.99 is a month", at(1, 1, 2024), at(1, 2, 2024, 23, 59, 59, 99), SCALE_MONTH, at(1, 1, 2024),
       31 * 14400},
      {"32 days is a quarter", at(1, 1, 2024), at(2, 2, 2024), SCALE_QUARTER, at(1, 1, 2024), 91 * 14400},
      {"quarter from 20 December 2023", at(20, 12, 2023, 5), at(1, 3, 2024), SCALE_QUARTER, at(20, 12, 2023),
       91 * 14400},
      {"quarter from day 27 starts on 20", at(27, 4, 2024), at(1, 6, 2024), SCALE_QUARTER, at(20, 4, 2024), 91 * 14400},
      {"quarter from day 5 starts on the 1st", at(5, 4, 2024), at(10, 6, 2024), SCALE_QUARTER, at(1, 4, 2024),
       91 * 14400},
      {"93 days is refused", at(1, 1, 2024), at(3, 4, 2024), 0, {}, 0},
      {"end before start by a hundredth", at(1, 1, 2024, 10, 0, 0, 1), at(1, 1, 2024, 10), 0, {}, 0},
      {"end on an earlier day", at(2, 1, 2024), at(1, 1, 2024, 23), 0, {}, 0},
      {"517 days does not wrap into a short range", at(1, 1, 2000), at(1, 6, 2001), 0, {}, 0},
  };
  for (const ScaleCase& c : cases) {
    // Results of the previous case would otherwise remain in the view and could hide a field that
    // was not set.
    graph_reset();
    int rc = choose_scale(c.start, c.end);
    // For a refused range only the return code is checked; the view fields are not compared.
    if (c.scale == 0) {
      EXPECT_EQ(rc, -1) << c.name;
      continue;
    }
    ASSERT_EQ(rc, 0) << c.name;
    EXPECT_EQ(g_graph.view.scale, c.scale) << c.name;
    EXPECT_EQ(g_graph.view.start, c.rounded) << c.name;
    EXPECT_EQ(g_graph.view.cs_per_column, c.csPerColumn) << c.name;
  }
}

// The step is a DateTime used as an interval, so unused fields are zero, even day and month. Scale
// and start are set by hand, since setup_scale works from these without choosing a scale.
TEST_F(Scales, StepIsTheGridInterval) {
  struct StepCase {
    int scale;
    DateTime step;
  };
  const StepCase cases[] = {{SCALE_QUARTER, at(10, 0, 0)},
                            {SCALE_MONTH, at(1, 0, 0)},
                            {SCALE_DAY, at(0, 0, 0, 1)},
                            {SCALE_HOUR, at(0, 0, 0, 0, 10)},
                            {SCALE_TEN_MINUTES, at(0, 0, 0, 0, 1)},
                            {SCALE_MINUTE, at(0, 0, 0, 0, 0, 10)}};
  for (const StepCase& c : cases) {
    g_graph.view.scale = int16_t(c.scale);
    g_graph.view.start = at(15, 1, 2024, 10, 25, 13);
    setup_scale();
    EXPECT_EQ(g_graph.view.step, c.step) << c.scale;
  }
}

// The start 07:03:09 appears as 07:03:00.00, because a minute view rounds seconds down to tens.
// The ten-day range becomes a month view, whose title leaves out the time.
TEST_F(Scales, TitlesShowTheRoundedStart) {
  choose_scale(at(5, 1, 2024, 7, 3, 9), at(5, 1, 2024, 7, 4, 0));
  char title[96];
  format_scale_title(title, sizeof title);
  EXPECT_EQ(std::string(title), "Минутный график изменения частоты с 07:03:00.00 05/01/2024"_cpv);
  choose_scale(at(5, 1, 2024, 7, 3, 9), at(15, 1, 2024));
  format_scale_title(title, sizeof title);
  EXPECT_EQ(std::string(title), "Месячный график изменения частоты с 05/01/2024"_cpv);
}

TEST_F(Scales, FrequencyToRow) {
  GraphView& v = g_graph.view;
  struct RowCase {
    float min, hzPerPixel, f;
    int32_t y;
  };
  // Row 425 is the lower limit and rows count upwards from it: 50 Hz over 48 at 0.01 Hz a pixel is
  // 200 rows up, row 225. A half row goes down, 225.5 to 226. Values outside the view give rows
  // off the screen, such as 5225 for 0 Hz, and the distance is cut at 1000000 rows so that extreme
  // readings stay within the integer range.
  const RowCase cases[] = {
      {48.0f, 0.01f, 48.0f, 425},   {48.0f, 0.01f, 51.0f, 125},    {48.0f, 0.01f, 50.0f, 225},
      {48.0f, 0.01f, 49.995f, 226}, {48.0f, 0.01f, 0.0f, 5225},    {48.0f, 0.01f, 52.0f, 25},
      {49.5f, 0.005f, 50.0f, 325},  {49.75f, 0.0025f, 50.5f, 125}, {48.0f, 0.01f, 1000000.0f, 425 - 1000000},
  };
  for (const RowCase& c : cases) {
    v.view_min_hz = c.min;
    v.hz_per_pixel = c.hzPerPixel;
    v.view_max_hz = c.min + 300 * c.hzPerPixel;
    EXPECT_EQ(frequency_to_y(c.f), c.y) << c.f << " over " << c.min;
  }
}

TEST_F(Scales, GridLabelsFromTheBottomUp) {
  struct LabelCase {
    float min, hzPerPixel;
    const char* labels[4];
  };
  // Labels stand 100 pixels apart, so 0.0025 Hz a pixel gives steps of 0.25 Hz. The number of
  // decimals follows the step, and values on a quarter are written without their whole part: 49.75
  // becomes .75.
  const LabelCase cases[] = {
      {48.0f, 0.01f, {"48", "49", "50", "51"}},
      {49.5f, 0.005f, {"49.5", "50.0", "50.5", "51.0"}},
      {49.75f, 0.0025f, {".75", "50.0", ".25", "50.5"}},
      {40.0f, 0.04f, {"40", "44", "48", "52"}},
  };
  for (const LabelCase& c : cases) {
    g_graph.view.view_min_hz = c.min;
    g_graph.view.hz_per_pixel = c.hzPerPixel;
    char labels[FREQ_LABELS][FREQ_LABEL_SIZE];
    format_grid_labels(labels);
    for (int i = 0; i < FREQ_LABELS; ++i) EXPECT_STREQ(labels[i], c.labels[i]) << c.min << " label " << i;
  }
}

}  // namespace
