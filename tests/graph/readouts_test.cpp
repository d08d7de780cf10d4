// Cursor readouts, the horizontal cursor's label, cursor moves and jumps.
#include <gtest/gtest.h>

#include <string>

#include "graph/cursors.h"
#include "graph/readouts.h"
#include "graph_fixture.h"
#include "pc/cp866.h"

using namespace graph_test;

namespace {

// Fills single columns with frequencies, then compares the formatted texts, the cursor position
// and the pixels under the cursor lines. Everything works on the shared g_graph, so each step
// starts from the cursor left by the one before, and the order of calls within a test matters. A
// cursor at -1 is parked, and moves are relative: from -1, a move by 101 lands on column 100.
class Readouts : public GraphFixture {
 protected:
  // The text for a cursor in motion, which fills a gap between two columns with data by
  // interpolation.
  std::string moving(int column) {
    char out[128];
    format_moving_readout(out, sizeof out, column);
    return out;
  }
  // The text for a placed cursor, which reports only what the column itself holds and says so when
  // it is empty.
  std::string placed(int column) {
    char out[128];
    format_placement_readout(out, sizeof out, column);
    return out;
  }
};

// A day over 600 columns gives 144 seconds each, so column 15 starts at 15 * 144 = 2160 s, or
// 00:36:00.
TEST_F(Readouts, DayScaleForms) {
  view(at(15, 1, 2024), at(15, 1, 2024, 24));
  put(0, {50.0f, 49.9f});
  put(10, {50.0f});
  put(20, {49.0f});
  put(30, {0.0f, 0.0f});
  put(31, {50.1f, 0.0f});
  EXPECT_EQ(moving(0), "t=00:00:00 - 00:02:24 (144 с.) Fmax = 50.00 Fmin = 49.90"_cpv);
  EXPECT_EQ(placed(0), "t=00:00:00 - 00:02:24 (144 с.) Fmax = 50.00 Fmin = 49.90"_cpv);
  // Between 50.0 (column 10) and 49.0 (column 20): the straight line gives 49.5 at 15.
  EXPECT_EQ(moving(15), "t=00:36:00 - 00:38:24 (144 с.) F = 49.50"_cpv);
  EXPECT_EQ(placed(15), "t=00:36:00 - 00:38:24 (144 с.) Нет данных"_cpv);
  EXPECT_EQ(moving(10), "t=00:24:00 - 00:26:24 (144 с.) F = 50.00"_cpv);
  // Zero is a reading that means no input voltage, not a missing one; column 31 shows it can
  // replace the minimum alone.
  EXPECT_EQ(moving(30), "t=01:12:00 - 01:14:24 (144 с.) Нет Uвх"_cpv);
  EXPECT_EQ(moving(31), "t=01:14:24 - 01:16:48 (144 с.) Fmax = 50.10 Fmin = Нет Uвх"_cpv);
  // No data on the right: the time only.
  EXPECT_EQ(moving(40), "t=01:36:00 - 01:38:24 (144 с.)"_cpv);
  // Beyond the table: the time slice and no values.
  EXPECT_EQ(moving(601), "t=00:02:24 - 00:04:48 (144 с.)"_cpv);
  // Column 600 starts at 24:00, which is printed as 00:00:00 because the day form carries no date.
  EXPECT_EQ(placed(600), "t=00:00:00 - 00:02:24 (144 с.) Нет данных"_cpv);
  EXPECT_EQ(moving(-1), "");
}

TEST_F(Readouts, SliceLengthsAndFormsOfTheOtherScales) {
  // The start is rounded down to 10:20, so column 2 of 6 seconds begins at 10:20:12.
  view(at(15, 1, 2024, 10, 25, 13), at(15, 1, 2024, 11));
  EXPECT_EQ(placed(2), "t=10:20:12 - 10:20:18 (6 с.) Нет данных"_cpv);
  view(at(15, 1, 2024, 10, 25, 13), at(15, 1, 2024, 10, 26));
  put(3, {50.0f, 49.95f});
  EXPECT_EQ(moving(3), "t=10:25:10.30 Fmax = 50.00 Fmin = 49.95"_cpv);
  // On the minute scale a single value is labelled Fmax, not F as on the day scale.
  put(4, {50.0f});
  EXPECT_EQ(moving(4), "t=10:25:10.40 Fmax = 50.00"_cpv);
  // 91 days over 600 columns is 13104 s each, 3.64 hours, so column 1 begins at 03:38:24 and the
  // seconds are dropped.
  view(at(20, 12, 2023), at(1, 3, 2024));
  put(1, {50.0f, 49.0f});
  EXPECT_EQ(placed(1), "t=03:38 20/122023 - 07:16 20/122023 (3.6 час.) Fmax = 50.00 Fmin = 49.00"_cpv);
  EXPECT_EQ(placed(0), "t=00:00 20/12/2023 - 03:38 20/12/2023 (3.6 час.) Нет данных"_cpv);
  // January has 31 days, so a column is 4464 s, that is 1:14:24, given as 74 minutes.
  view(at(15, 1, 2024), at(20, 1, 2024));
  EXPECT_EQ(moving(0), "t=00:00:00 15/01/2024 - 01:14:24 15/01/2024 (74 мин.)"_cpv);
}

TEST_F(Readouts, RowLabels) {
  GraphView& v = g_graph.view;
  struct LabelCase {
    float min, hzPerPixel;
    int row;
    const char* text;
  };
  // The label is the lowest frequency plus row times step: 48 + 120 * 0.01 = 49.20. Finer steps
  // get more decimals, and a parked row gives an empty text.
  const LabelCase cases[] = {{48.0f, 0.01f, 120, "f=49.20"},
                             {49.5f, 0.005f, 100, "f=50.000"},
                             {49.75f, 0.0025f, 30, "f=49.8250"},
                             {48.0f, 0.01f, -1, ""}};
  for (const LabelCase& c : cases) {
    v.view_min_hz = c.min;
    v.hz_per_pixel = c.hzPerPixel;
    char out[32];
    format_row_label(out, sizeof out, c.row);
    EXPECT_STREQ(out, c.text);
  }
}

TEST_F(Readouts, CursorMovesStayInTheirRanges) {
  view(at(15, 1, 2024), at(15, 1, 2024, 24));
  GraphView& v = g_graph.view;
  move_cursor_column(-1);
  EXPECT_EQ(v.cursor_column, -1) << "Left from parked does nothing";
  move_cursor_column(+1);
  EXPECT_EQ(v.cursor_column, 0);
  EXPECT_EQ(std::string(g_graph.readout), "t=00:00:00 - 00:02:24 (144 с.)"_cpv);
  move_cursor_column(601);
  EXPECT_EQ(v.cursor_column, 601);
  move_cursor_column(+1);
  EXPECT_EQ(v.cursor_column, 601);
  // From -1 this would reach 302. The step is refused outright, not cut back to 301, so the cursor
  // stays parked.
  move_cursor_row(303);
  EXPECT_EQ(v.cursor_row, -1) << "a step past 301 does nothing";
  move_cursor_row(302);
  EXPECT_EQ(v.cursor_row, 301);
  move_cursor_row(+1);
  EXPECT_EQ(v.cursor_row, 301);
}

TEST_F(Readouts, CursorLinesAreInvertedAndTheLabelStripComesBack) {
  view(at(15, 1, 2024), at(15, 1, 2024, 24));
  gfx::set_color(gfx::DARKGRAY);
  // Gives both the plot and the label strip something to lose, so the restoring can be seen.
  gfx::line(0, 200, 639, 200);
  move_cursor_column(+101);  // to column 100
  EXPECT_EQ(gfx::get_pixel(135, 300), gfx::WHITE);
  // The line is drawn by exclusive or, so moving off applies the same operation again and brings
  // the old colour back. Column 100 is at x = 135.
  EXPECT_EQ(gfx::get_pixel(135, 200), gfx::DARKGRAY ^ gfx::WHITE);
  move_cursor_column(+1);
  EXPECT_EQ(gfx::get_pixel(135, 300), gfx::BLACK);
  EXPECT_EQ(gfx::get_pixel(135, 200), gfx::DARKGRAY);
  // The label strip of row 225 (y = 200) is blanked and given back when the cursor moves on.
  move_cursor_row(226);
  EXPECT_EQ(g_graph.view.cursor_row, 225);
  EXPECT_EQ(gfx::get_pixel(0, 200), gfx::BLACK);
  // Down to row 25, far enough for the new strip to miss y = 200.
  move_cursor_row(-200);
  EXPECT_EQ(gfx::get_pixel(0, 200), gfx::DARKGRAY);
}

TEST_F(Readouts, Jumps) {
  view(at(15, 1, 2024), at(15, 1, 2024, 24));
  GraphView& v = g_graph.view;
  // Goes to the next multiple of 50 above, so from -1 the first stop is 50, not 0.
  jump_cursor_row(+1);
  EXPECT_EQ(v.cursor_row, 50);
  jump_cursor_row(+1);
  EXPECT_EQ(v.cursor_row, 100);
  move_cursor_row(7);
  jump_cursor_row(-1);
  EXPECT_EQ(v.cursor_row, 100);
  jump_cursor_row(-1);
  EXPECT_EQ(v.cursor_row, 50);
  // 50 - 51 = -1, which parks the row again.
  move_cursor_row(-51);
  jump_cursor_row(-1);
  EXPECT_EQ(v.cursor_row, 0) << "from parked downward to row 0";

  jump_cursor_column(-1);
  EXPECT_EQ(v.cursor_column, -1) << "parked: a plain step left does nothing";
  jump_cursor_column(+1);
  EXPECT_EQ(v.cursor_column, 0);
  jump_cursor_column(+1);
  // An hour is 3600 / 144 = 25 columns.
  EXPECT_EQ(v.cursor_column, 25) << "next hour line";
  move_cursor_column(5);
  jump_cursor_column(-1);
  EXPECT_EQ(v.cursor_column, 25);
  jump_cursor_column(-1);
  EXPECT_EQ(v.cursor_column, 0);
  jump_cursor_column(-1);
  EXPECT_EQ(v.cursor_column, -1) << "left from column 0 parks the cursor";
  // From -1 this is column 589; the next hour line is 600, and the one after, 625, lies beyond the
  // last column.
  move_cursor_column(590);
  jump_cursor_column(+1);
  EXPECT_EQ(v.cursor_column, 600);
  jump_cursor_column(+1);
  EXPECT_EQ(v.cursor_column, 600) << "no grid line within reach";
}

TEST_F(Readouts, QuarterJumpLeftInTheFirstDaysGoesToTheStart) {
  view(at(1, 1, 2024), at(1, 3, 2024));  // 91 days: 600 columns of 3.64 hours
  GraphView& v = g_graph.view;
  move_cursor_column(31);  // column 30, 4.55 days in: rounds to day 0, before the start
  jump_cursor_column(-1);
  EXPECT_EQ(v.cursor_column, 0);
  move_cursor_column(100);
  jump_cursor_column(-1);  // 15.2 days in: the 10th of January
  // Nine days of 8640000 hundredths over 1310400 a column is 59.3, cut to column 59.
  EXPECT_EQ(v.cursor_column, int(9 * 8640000u / v.cs_per_column));
}

}  // namespace
