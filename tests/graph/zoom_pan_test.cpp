// Zoom and pan in time and frequency, through the keys of the key loop.
#include <gtest/gtest.h>

#include "graph/graph_run.h"
#include "graph_fixture.h"

using namespace graph_test;

namespace {

// The fixture's view() sets up a time range; the tests then adjust the cursor or frequency fields
// directly, send key words and read the view state back.
class ZoomPan : public GraphFixture {
 protected:
  // Feeds keys (BIOS words) and runs the key loop until the queue is empty.
  void keys(std::initializer_list<uint16_t> words) {
    // The whole list is queued before the first key is handled, and handle_key() must return true
    // for each one. A false return fails the test and leaves this helper with later keys still
    // queued.
    for (uint16_t w : words) gfx::gfx_queue_key(w);
    while (gfx::gfx_key_ready()) ASSERT_TRUE(handle_key());
  }
  GraphView& v = g_graph.view;
};

// A BIOS word holds the scan code in its high byte and the character in its low byte: 0x0D2B is
// scan code 0Dh with '+' (2Bh). Words such as 0x9D00 carry no character.
constexpr uint16_t KEY_PLUS = 0x0D2B, KEY_MINUS = 0x0C2D, KEY_ALT_RIGHT = 0x9D00, KEY_ALT_L = 0x2600;
constexpr uint16_t KEY_ALT_U = 0x1600, KEY_ALT_DOWN = 0xA000, KEY_CTRL_P = 0x1910, KEY_ENTER = 0x1C0D;
constexpr uint16_t KEY_CTRL_KP_PLUS = 0x9000, KEY_CTRL_KP_MINUS = 0x8E00, KEY_RIGHT = 0x4D00;

TEST_F(ZoomPan, TimeZoomStopsAtTheEndsWithoutRedrawing) {
  view(at(15, 1, 2024, 10), at(15, 1, 2024, 10, 1));
  ASSERT_EQ(v.scale, SCALE_MINUTE);
  // A redraw would paint over this red pixel, so finding it still red after the key shows that the
  // screen was left alone.
  gfx::put_pixel(600, 10, gfx::RED);
  keys({KEY_PLUS});
  EXPECT_EQ(v.scale, SCALE_MINUTE);
  EXPECT_EQ(gfx::get_pixel(600, 10), gfx::RED) << "no redraw";
  view(at(1, 1, 2024), at(1, 3, 2024));
  ASSERT_EQ(v.scale, SCALE_QUARTER);
  keys({KEY_MINUS});
  EXPECT_EQ(v.scale, SCALE_QUARTER);
  EXPECT_EQ(gfx::get_pixel(600, 10), gfx::RED);
}

TEST_F(ZoomPan, TimeZoomStartsAtTheCursor) {
  view(at(15, 1, 2024), at(15, 1, 2024, 24));
  // Over a 24-hour view, column 300 stands for 12:00, that is 2.4 minutes a column. Zooming in
  // starts the hour view there and parks the cursor at -1.
  v.cursor_column = 300;
  keys({KEY_PLUS});
  EXPECT_EQ(v.scale, SCALE_HOUR);
  EXPECT_EQ(v.start, at(15, 1, 2024, 12));
  EXPECT_EQ(v.cursor_column, -1);
  keys({KEY_MINUS, KEY_MINUS});
  EXPECT_EQ(v.scale, SCALE_MONTH);
  EXPECT_EQ(v.start, at(15, 1, 2024));
}

// The step depends on the scale: a month from 15 January, fifteen minutes from 10:25 back to
// 10:10, and one day from 31 December into the new year.
TEST_F(ZoomPan, TimePanMovesByTheScaleAndPlacesTheCursorOnColumnZero) {
  view(at(15, 1, 2024), at(20, 1, 2024));
  keys({KEY_ALT_RIGHT});
  EXPECT_EQ(v.start, at(15, 2, 2024));
  EXPECT_EQ(v.cursor_column, 0);
  keys({KEY_ALT_RIGHT, KEY_ALT_L});
  EXPECT_EQ(v.start, at(15, 2, 2024)) << "back from 15 March";
  view(at(15, 1, 2024, 10, 25), at(15, 1, 2024, 11));
  keys({KEY_ALT_L});
  EXPECT_EQ(v.start, at(15, 1, 2024, 10, 10));
  view(at(31, 12, 2023), at(31, 12, 2023, 24));
  keys({KEY_ALT_RIGHT});
  EXPECT_EQ(v.start, at(1, 1, 2024));
}

struct FrequencyCase {
  const char* name;
  int cursorRow;
  std::initializer_list<uint16_t> keys;
  float min, hzPerPixel, max;
};

TEST_F(ZoomPan, FrequencyZoomAndPan) {
  // Every expected range spans 300 pixels: 49.0 to 50.5 Hz is 1.5 / 0.005, and 48 to 96 Hz is 48 /
  // 0.16. Four doublings lead from 0.01 to 0.16, so the fifth Enter must change nothing.
  const FrequencyCase cases[] = {
      {"in at row 120", 120, {KEY_CTRL_P}, 49.0f, 0.005f, 50.5f},
      {"in by Ctrl+keypad plus", 120, {KEY_CTRL_KP_PLUS}, 49.0f, 0.005f, 50.5f},
      {"out at row 120", 120, {KEY_ENTER}, 50.0f, 0.02f, 56.0f},
      {"out by Ctrl+keypad minus, parked", -1, {KEY_CTRL_KP_MINUS}, 48.0f, 0.02f, 54.0f},
      {"in to the finest, then no further", -1, {KEY_CTRL_P, KEY_CTRL_P, KEY_CTRL_P}, 48.0f, 0.0025f, 48.75f},
      {"out to the coarsest, then no further",
       -1,
       {KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER},
       48.0f,
       0.16f,
       96.0f},
      {"up three times", -1, {KEY_ALT_U, KEY_ALT_U, KEY_ALT_U}, 51.0f, 0.01f, 54.0f},
      {"down", -1, {KEY_ALT_DOWN}, 47.0f, 0.01f, 50.0f},
  };
  for (const FrequencyCase& c : cases) {
    view(at(15, 1, 2024), at(15, 1, 2024, 24));
    v.view_min_hz = 48.0f;
    v.hz_per_pixel = 0.01f;
    v.view_max_hz = 51.0f;
    v.cursor_row = int16_t(c.cursorRow);
    keys(c.keys);
    EXPECT_FLOAT_EQ(v.view_min_hz, c.min) << c.name;
    // Doubling or halving a float is exact, so the scale is compared exactly, while the bounds are
    // allowed rounding error.
    EXPECT_EQ(v.hz_per_pixel, c.hzPerPixel) << c.name;
    EXPECT_FLOAT_EQ(v.view_max_hz, c.max) << c.name;
  }
}

TEST_F(ZoomPan, FrequencyZoomParksTheRowAndPanKeepsIt) {
  view(at(15, 1, 2024), at(15, 1, 2024, 24));
  v.cursor_row = 120;
  keys({KEY_ALT_U});
  EXPECT_EQ(v.cursor_row, 120);
  keys({KEY_CTRL_P});
  EXPECT_EQ(v.cursor_row, -1);
}

TEST_F(ZoomPan, FrequencyPanStopsAtTheEndsOfTheRange) {
  view(at(15, 1, 2024), at(15, 1, 2024, 24));
  for (int i = 0; i < 60; ++i) keys({KEY_ALT_U});
  EXPECT_EQ(v.view_min_hz, 97.0f);
  EXPECT_EQ(v.view_max_hz, 100.0f);
  // A full 1 Hz step down from 0.5 would give -0.5, so the view must stop at 0 and stay there on
  // the next key.
  v.view_min_hz = 0.5f;
  keys({KEY_ALT_DOWN});
  EXPECT_EQ(v.view_min_hz, 0.0f);
  keys({KEY_ALT_DOWN});
  EXPECT_EQ(v.view_min_hz, 0.0f);
}

TEST_F(ZoomPan, UnlistedKeysAreIgnoredAndEscEnds) {
  view(at(15, 1, 2024), at(15, 1, 2024, 24));
  DateTime before = v.start;
  keys({0x1E61, 0x3C00, 0x1C0A, KEY_RIGHT});
  EXPECT_EQ(v.start, before);
  EXPECT_EQ(v.cursor_column, 0);
  // Esc is queued directly because keys() fails on a false return, which is the very result
  // expected here.
  gfx::gfx_queue_key(0x011B);
  EXPECT_FALSE(handle_key());
}

}  // namespace
