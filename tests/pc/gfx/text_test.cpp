// Text in the 8 x 8 font: placement by justification, double size, upward text.
#include <gtest/gtest.h>

#include <string>

#include "pc/cp866.h"
#include "pc/font8x8.h"
#include "pc/gfx.h"

using namespace gfx;

namespace {

struct Box {
  int left = WIDTH, top = HEIGHT, right = -1, bottom = -1;
};

// The bounding box of the lit pixels.
Box lit_box() {
  Box b;
  for (int y = 0; y < HEIGHT; ++y)
    for (int x = 0; x < WIDTH; ++x)
      if (get_pixel(x, y)) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
      }
  return b;
}

class Text : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(gfx_open_offscreen(), GFX_OK);
    font = pc::font8x8();
    ASSERT_NE(font, nullptr);
    set_color(WHITE);
  }
  void TearDown() override { gfx_close(); }
  // True when the glyph of ch lies with its cell's top-left corner at (x, y).
  bool glyph_at(int x, int y, uint8_t ch, int size = 1) {
    for (int r = 0; r < 8 * size; ++r)
      for (int c = 0; c < 8 * size; ++c) {
        bool on = font[ch * 8 + r / size] & (0x80 >> (c / size));
        if (on != (get_pixel(x + c, y + r) != 0)) return false;
      }
    return true;
  }
  const uint8_t* font = nullptr;
};

TEST_F(Text, LeftTopPlacesGlyphsCellByCell) {
  set_text_justify(LEFT_TEXT, TOP_TEXT);
  out_text_xy(20, 470, "F1 - справка"_cp);
  const char* t = "F1 - справка"_cp;
  for (int i = 0; t[i]; ++i) EXPECT_TRUE(glyph_at(20 + 8 * i, 470, uint8_t(t[i]))) << i;
  EXPECT_EQ(text_width(t), 12 * 8);
}

struct JustifyCase {
  HorizJustify h;
  VertJustify v;
  int cellLeft, cellTop;  // where the first cell of "AB" at (100, 50) goes
};

class TextJustify : public Text, public ::testing::WithParamInterface<JustifyCase> {};

std::string justify_case_name(const ::testing::TestParamInfo<JustifyCase>& info) {
  static const char* const HORIZ[] = {"Left", "Center", "Right"};
  static const char* const VERT[] = {"Bottom", "VCenter", "Top"};
  return std::string(HORIZ[info.param.h]) + VERT[info.param.v];
}

TEST_P(TextJustify, AnchorsTheText) {
  const JustifyCase& c = GetParam();
  set_text_justify(c.h, c.v);
  out_text_xy(100, 50, "AB");
  EXPECT_TRUE(glyph_at(c.cellLeft, c.cellTop, 'A'));
  EXPECT_TRUE(glyph_at(c.cellLeft + 8, c.cellTop, 'B'));
}

INSTANTIATE_TEST_SUITE_P(All, TextJustify,
                         ::testing::Values(JustifyCase{LEFT_TEXT, TOP_TEXT, 100, 50},
                                           JustifyCase{CENTER_TEXT, TOP_TEXT, 92, 50},
                                           JustifyCase{RIGHT_TEXT, TOP_TEXT, 85, 50},
                                           JustifyCase{RIGHT_TEXT, VCENTER_TEXT, 85, 46},
                                           JustifyCase{LEFT_TEXT, BOTTOM_TEXT, 100, 42}),
                         justify_case_name);

TEST_F(Text, DoubleSizeCellsAreSixteenPixels) {
  set_text_style(HORIZ_DIR, 2);
  set_text_justify(CENTER_TEXT, TOP_TEXT);
  out_text_xy(320, 60, "Ab");
  EXPECT_TRUE(glyph_at(304, 60, 'A', 2));
  EXPECT_TRUE(glyph_at(320, 60, 'b', 2));
  EXPECT_EQ(text_width("Ab"), 32);
  EXPECT_EQ(text_height("Ab"), 16);
}

TEST_F(Text, VerticalTextReadsUpwardInTheStrip) {
  set_text_style(VERT_DIR, 1);
  set_text_justify(LEFT_TEXT, VCENTER_TEXT);
  out_text_xy(8, 200, "f=50");
  Box b = lit_box();
  EXPECT_GE(b.left, 0);
  EXPECT_LE(b.right, 8);
  EXPECT_GE(b.top, 200 - 16);
  EXPECT_LT(b.bottom, 200 + 16);
  // The first character stands lowest, turned a quarter to the left: glyph row r is
  // screen column 1 + r, glyph column c is screen row (cell bottom - c).
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      bool on = font['f' * 8 + r] & (0x80 >> c);
      ASSERT_EQ(on, get_pixel(1 + r, 215 - c) != 0) << r << "," << c;
    }
}

}  // namespace
