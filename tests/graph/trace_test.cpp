// The trace colours and the extremes line, read back from the pixels.
#include <gtest/gtest.h>

#include <string>

#include "graph/trace.h"
#include "graph_fixture.h"
#include "pc/cp866.h"

using namespace graph_test;
using namespace gfx;

namespace {

// Default view: 48..51 Hz at 0.01 Hz per row; limits 49.8 (row 246, f32 rounding) and 50.2 (row 205).
class Trace : public GraphFixture {
 protected:
  // The limit rows depend on the lowest frequency and the step, so they are worked out after
  // view() has set the scale. A test that changed either would have to compute them again.
  void SetUp() override {
    GraphFixture::SetUp();
    view(at(15, 1, 2024), at(15, 1, 2024, 24));
    GraphView& v = g_graph.view;
    v.upper_limit_y = frequency_to_y(v.upper_limit_hz);
    v.lower_limit_y = frequency_to_y(v.lower_limit_hz);
  }
  // Colour counts in the plot rows 125..425 (the extremes line lies above).
  int plot_count(uint8_t colour, int x0 = 0, int x1 = WIDTH - 1) {
    // Both ends of both ranges are included, and each comparison adds 1 or 0.
    int n = 0;
    for (int y = PLOT_TOP; y <= PLOT_BOTTOM; ++y)
      for (int x = x0; x <= x1; ++x) n += get_pixel(x, y) == colour;
    return n;
  }
  uint8_t at_row(int x, int y) { return get_pixel(x, y); }
};

TEST_F(Trace, OneRecordInsideIsOneGreenPixel) {
  put(100, {50.0f});
  draw_trace();
  // Column 100 is drawn at x = 100 + 35, and 50.0 Hz is row 425 - 200 = 225.
  EXPECT_EQ(at_row(135, 225), GREEN);
  EXPECT_EQ(plot_count(GREEN), 1);
  EXPECT_EQ(plot_count(YELLOW), 0);
}

// Yellow starts strictly beyond a limit; a reading equal to it keeps the colour of the normal
// range.
TEST_F(Trace, AValueOnALimitIsWithin) {
  put(100, {50.2f});
  put(101, {49.8f});
  draw_trace();
  EXPECT_EQ(plot_count(YELLOW), 0);
  EXPECT_GT(plot_count(GREEN), 0);
}

TEST_F(Trace, CrossingTheLowerLimitChangesColourAtItsRow) {
  put(100, {49.5f});  // row 275, below the lower limit
  put(101, {50.0f});  // row 225
  draw_trace();
  const int limit = g_graph.view.lower_limit_y;
  ASSERT_EQ(limit, 246);
  for (int y = limit + 1; y <= 275; ++y) {
    // The line drops 50 rows within one column, so either x may hold the pixel, depending on which
    // half of the slope the row is in.
    uint8_t a = at_row(135, y), b = at_row(136, y);
    EXPECT_TRUE(a == YELLOW || b == YELLOW) << y;
  }
  for (int y = 225; y <= limit; ++y) {
    uint8_t a = at_row(135, y), b = at_row(136, y);
    EXPECT_TRUE(a == GREEN || b == GREEN) << y;
  }
  // Rows 225 to 275 are 51, so the line has exactly one pixel in each and no row is drawn twice at
  // the colour change.
  EXPECT_EQ(plot_count(YELLOW) + plot_count(GREEN), 51);
}

TEST_F(Trace, NoVoltageLeavesThroughTheBottomAndComesBack) {
  put(100, {50.0f});
  // 0 Hz is row 5225. From row 225 that is 5000 rows over 10 columns, 500 for each, so the line
  // leaves the plot after 200 rows, within half a column.
  put(110, {0.0f});  // far below the plot
  put(120, {50.0f});
  draw_trace();
  // Steep both ways: down at x = 135 to row 425, back up from row 425 at x = 154.
  EXPECT_EQ(at_row(135, PLOT_BOTTOM), YELLOW);
  EXPECT_EQ(at_row(135, 240), GREEN);
  EXPECT_EQ(at_row(154, PLOT_BOTTOM), YELLOW);
  EXPECT_EQ(at_row(154, 240), GREEN);
  EXPECT_EQ(at_row(155, 225), GREEN);
  EXPECT_EQ(plot_count(YELLOW, 136, 153) + plot_count(GREEN, 136, 153), 0) << "the gap runs below the plot";
}

// Both ends lie above the plot, at rows -775 and -1775. The line must be dropped, not pressed flat
// against the top edge.
TEST_F(Trace, TwoPointsAboveThePlotDrawNothing) {
  put(100, {60.0f});
  put(101, {70.0f});
  draw_trace();
  EXPECT_EQ(plot_count(YELLOW) + plot_count(GREEN), 0);
}

TEST_F(Trace, FromAboveToBelowCrossesTheWholePlotWithColourChanges) {
  put(100, {60.0f});  // row -775
  put(101, {40.0f});  // row 1225
  draw_trace();
  // The line falls 2000 rows in one column and is halfway, where x changes, at row 225.
  int x = 135;
  // The crossing is steep: x stays 135 or 136; look at both columns.
  auto colour_at = [&](int y) { return at_row(x, y) != BLACK ? at_row(x, y) : at_row(x + 1, y); };
  EXPECT_EQ(colour_at(PLOT_TOP), YELLOW);
  EXPECT_EQ(colour_at(200), YELLOW);
  EXPECT_EQ(colour_at(225), GREEN);
  EXPECT_EQ(colour_at(250), YELLOW);
  EXPECT_EQ(colour_at(PLOT_BOTTOM), YELLOW);
}

TEST_F(Trace, StrokeStraddlingBothLimits) {
  // Several values in one column become a vertical stroke from the highest to the lowest, split in
  // colour at the limits.
  put(300, {50.5f, 49.5f, 50.0f});  // rows 175 .. 275
  draw_trace();
  int x = 335;
  EXPECT_EQ(at_row(x, 175), YELLOW);
  EXPECT_EQ(at_row(x, 204), YELLOW);
  EXPECT_EQ(at_row(x, 206), GREEN);
  EXPECT_EQ(at_row(x, 244), GREEN);
  // In a stroke the lower limit's own row is already yellow, whereas a sloping line still has it
  // green.
  EXPECT_EQ(at_row(x, 246), YELLOW);
  EXPECT_EQ(at_row(x, 275), YELLOW);
  // The stroke ends exactly at its extremes, with nothing drawn one row beyond either.
  EXPECT_EQ(at_row(x, 174), BLACK);
  EXPECT_EQ(at_row(x, 276), BLACK);
}

TEST_F(Trace, NoDataNoTraceAndTheExtremesLineSaysSo) {
  draw_trace();
  EXPECT_EQ(plot_count(YELLOW) + plot_count(GREEN), 0);
  char line[96], dates[96];
  format_extremes(line, sizeof line, dates, sizeof dates);
  EXPECT_EQ(std::string(line), "Нет данных"_cpv);
  EXPECT_STREQ(dates, "");
}

TEST_F(Trace, ExtremesLineTexts) {
  GraphView& v = g_graph.view;
  // No records are put here, so the count is set by hand; with none loaded the line would only say
  // there is no data.
  g_graph.recordsLoaded = 10;
  v.overall_max = 50.0125f;
  v.overall_max_at = at(15, 1, 2024, 8, 5, 3, 7);
  // A zero minimum is shown as missing voltage, but its time is still given.
  v.overall_min = 0.0f;
  v.overall_min_at = at(16, 1, 2024, 23, 59, 59, 94);
  char line[96], dates[96];
  format_extremes(line, sizeof line, dates, sizeof dates);
  EXPECT_EQ(std::string(line), "Fmax=50.01Гц в 08:05:03.07, Fmin=Нет Uвх в 23:59:59.94"_cpv);
  // The dates go to a separate text, padded so that the second starts well to the right of the
  // first.
  EXPECT_STREQ(dates, "15-01-2024                  16-01-2024");
}

}  // namespace
