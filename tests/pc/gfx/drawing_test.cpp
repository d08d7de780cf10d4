// Framebuffer drawing: lines, XOR, bars, polygons, saved rectangles, viewport.
#include <gtest/gtest.h>

#include <vector>

#include "pc/gfx.h"

using namespace gfx;

namespace {

// Draws into an off-screen framebuffer and reads the result back, either at chosen pixels or by
// counting a colour over the whole screen, which also catches stray pixels. Colours, write mode,
// pen position and viewport are state kept between gfx calls, so the order of calls within a test
// matters. Each test opens the device for itself and closes it afterwards.
class Drawing : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(gfx_open_offscreen(), GFX_OK); }
  void TearDown() override { gfx_close(); }
  static int count_colour(uint8_t c) {
    int n = 0;
    for (int i = 0; i < WIDTH * HEIGHT; ++i) n += gfx_pixels()[i] == c;
    return n;
  }
};

TEST_F(Drawing, LinesIncludeBothEnds) {
  set_color(GREEN);
  line(35, 125, 35, 425);
  EXPECT_EQ(get_pixel(35, 124), BLACK);
  EXPECT_EQ(get_pixel(35, 125), GREEN);
  EXPECT_EQ(get_pixel(35, 425), GREEN);
  EXPECT_EQ(get_pixel(35, 426), BLACK);
  // Both ends count: 425 - 125 + 1 = 301.
  EXPECT_EQ(count_colour(GREEN), 301);
  set_color(YELLOW);
  line(40, 10, 42, 10);  // a grid dash
  EXPECT_EQ(count_colour(YELLOW), 3);
  line(0, 0, 9, 3);  // shallow diagonal: one pixel per column
  for (int x = 0; x <= 9; ++x) {
    int n = 0;
    for (int y = 0; y <= 3; ++y) n += get_pixel(x, y) == YELLOW;
    EXPECT_EQ(n, 1) << "column " << x;
  }
}

TEST_F(Drawing, XorLineInvertsAndUndoes) {
  set_color(DARKGRAY);
  line(0, 200, 639, 200);
  set_color(WHITE);
  set_write_mode(XOR_PUT);
  line(100, 0, 100, 479);
  EXPECT_EQ(get_pixel(100, 200), DARKGRAY ^ WHITE);
  EXPECT_EQ(get_pixel(100, 10), WHITE);
  // XOR with the same colour twice cancels out, p ^ WHITE ^ WHITE = p, so the second line restores
  // the background without a saved copy.
  line(100, 0, 100, 479);
  set_write_mode(COPY_PUT);
  EXPECT_EQ(get_pixel(100, 200), DARKGRAY);
  EXPECT_EQ(get_pixel(100, 10), BLACK);
}

TEST_F(Drawing, PenMovesWithLineTo) {
  set_color(WHITE);
  move_to(10, 10);
  line_to(20, 10);
  line_to(20, 30);
  // Each line_to leaves the pen at its end point, so the second segment starts at (20, 10), not at
  // (10, 10).
  EXPECT_EQ(get_x(), 20);
  EXPECT_EQ(get_y(), 30);
  EXPECT_EQ(get_pixel(15, 10), WHITE);
  EXPECT_EQ(get_pixel(20, 25), WHITE);
}

TEST_F(Drawing, OffScreenIsClippedAndReadsBlack) {
  set_color(WHITE);
  line(-50, 479, 700, 479);
  EXPECT_EQ(count_colour(WHITE), WIDTH);
  // Without a bounds check, x = 640 in row 0 would index the first pixel of row 1, and the count
  // below would rise by one.
  put_pixel(640, 0, WHITE);
  put_pixel(0, -1, WHITE);
  EXPECT_EQ(count_colour(WHITE), WIDTH);
  EXPECT_EQ(get_pixel(-1, 0), BLACK);
  EXPECT_EQ(get_pixel(0, 480), BLACK);
}

TEST_F(Drawing, BarAndPolygonFill) {
  set_fill_color(RED);
  bar(10, 20, 19, 29);
  EXPECT_EQ(count_colour(RED), 100);
  clear_device();
  set_fill_color(BLUE);
  set_color(BLUE);
  Point box[4] = {{0, 100}, {8, 100}, {8, 140}, {0, 140}};
  fill_poly(4, box);
  // Columns 0 to 8 and rows 100 to 140, edges included. Outline and fill share a colour, so the
  // count covers both.
  EXPECT_EQ(count_colour(BLUE), 9 * 41);
  // A triangle: fill inside, nothing outside its outline.
  clear_device();
  set_fill_color(CYAN);
  set_color(WHITE);
  // The slanted side is x + y = 300: (120, 120) sums to 240 and is inside, while (190, 190) sums
  // to 380 and is outside despite lying in the bounding box.
  Point tri[3] = {{100, 100}, {200, 100}, {100, 200}};
  fill_poly(3, tri);
  EXPECT_EQ(get_pixel(120, 120), CYAN);
  EXPECT_EQ(get_pixel(190, 190), BLACK);
  EXPECT_EQ(get_pixel(150, 100), WHITE);
}

TEST_F(Drawing, SavedRectangleComesBack) {
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 9; ++x) put_pixel(x, y, uint8_t((x + y) % 16));
  std::vector<uint8_t> buf(image_size(0, 0, 8, 49));
  // Four bytes precede the pixels, which take one byte each: 4 + 9 * 50 = 454.
  EXPECT_EQ(buf.size(), 4u + 9 * 50);
  get_image(0, 0, 8, 49, buf.data());
  // Wiping the area first proves that the pixels read later come from the buffer.
  set_fill_color(BLACK);
  bar(0, 0, 8, 49);
  EXPECT_EQ(get_pixel(5, 5), BLACK);
  put_image(0, 0, buf.data());
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 9; ++x) ASSERT_EQ(get_pixel(x, y), (x + y) % 16);
  // Restored elsewhere, partly off screen.
  put_image(0, 460, buf.data());
  // Only 20 of the 50 rows fit. Screen row 479 holds saved row 479 - 460 = 19, hence (3 + 19) % 16
  // = 6.
  EXPECT_EQ(get_pixel(3, 479), (3 + 19) % 16);
}

TEST_F(Drawing, ViewportMovesOriginAndClips) {
  set_viewport(100, 100, 199, 199, true);
  set_color(WHITE);
  // Coordinates count from the viewport's corner, so this spans screen columns 100 to 400 and is
  // cut after 199.
  line(0, 0, 300, 0);
  // With the origin back at the screen's corner, the coordinates below are screen coordinates.
  set_viewport(0, 0, WIDTH - 1, HEIGHT - 1, true);
  EXPECT_EQ(get_pixel(100, 100), WHITE);
  EXPECT_EQ(get_pixel(199, 100), WHITE);
  EXPECT_EQ(get_pixel(200, 100), BLACK);
  put_pixel(300, 300, YELLOW);
  set_viewport(100, 100, 199, 199, true);
  // Clears inside the viewport only: the yellow pixel at (300, 300) survives until clear_device.
  clear_viewport();
  set_viewport(0, 0, WIDTH - 1, HEIGHT - 1, false);
  EXPECT_EQ(get_pixel(150, 100), BLACK);
  EXPECT_EQ(get_pixel(300, 300), YELLOW);
  clear_device();
  EXPECT_EQ(get_pixel(300, 300), BLACK);
}

}  // namespace
