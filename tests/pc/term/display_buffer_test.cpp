/*
 * Checks the escape sequences that bring a terminal in line with a page of character and attribute
 * cells. The fixture keeps the page, the cursor, the style and a record of what the terminal
 * already shows, and passes them all to render_frame on each frame() call. That record carries
 * over between calls, so a test usually draws once for a baseline, changes one thing and looks at
 * the next string. The colour table skips the page and goes straight through pen_of and
 * append_sgr.
 */
#include "pc/term/display_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pc::term::CursorShape;
using pc::term::CursorView;
using pc::term::Pen;
using pc::term::ShownScreen;
using pc::term::TermStyle;

class DisplayBuffer : public ::testing::Test {
 protected:
  static constexpr int ROWS = 4, COLS = 10;
  // Row by row, one word per cell: attribute in the high byte, character in the low. 0x0720 is a
  // space (20h) in light grey on black (07h).
  std::vector<uint16_t> cells = std::vector<uint16_t>(ROWS * COLS, 0x0720);
  ShownScreen shown;
  TermStyle style;
  CursorView cursor{0, 0, CursorShape::Underline};

  // Starts from an empty string, so the result holds the bytes of this frame alone; an empty
  // result means the terminal needed no update.
  std::string frame() {
    std::string out;
    pc::term::render_frame(shown, cells.data(), ROWS, COLS, cursor, style, &out);
    return out;
  }
  // No bounds check: r must stay below ROWS and c below COLS. Cell (2, 3) is index 23.
  void set(int r, int c, uint16_t v) { cells[r * COLS + c] = v; }
};

TEST_F(DisplayBuffer, FirstFrameDrawsEverythingThenNothingUntilAChange) {
  set(0, 0, 0x1FC9);
  const std::string first = frame();
  // Found at 0 means the frame begins with this: cursor off, attributes reset, home, clear.
  EXPECT_EQ(first.find("\x1b[?25l\x1b[0m\x1b[H\x1b[2J"), 0u);
  EXPECT_NE(first.find("╔"), std::string::npos);
  EXPECT_EQ(frame(), "");
}

TEST_F(DisplayBuffer, OnlyChangedCellsAreWritten) {
  frame();
  set(2, 3, 0x0741);
  set(2, 4, 0x0742);
  set(3, 9, 0x0743);
  // Terminal positions count from 1, so cell (2, 3) is addressed as 3;4. The lone C follows its
  // move with no colour sequence, because attribute 07h is still in force from the run before it.
  const std::string out = frame();
  // One move for the run B3..B4, one for the lone cell; the cursor goes home after.
  EXPECT_NE(out.find("\x1b[3;4H\x1b[0;37;40mAB"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[4;10HC"), std::string::npos) << out;
  EXPECT_EQ(out.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(out.find(' '), std::string::npos);  // no unchanged blank rewritten
  EXPECT_NE(out.find("\x1b[1;1H"), std::string::npos);
  EXPECT_EQ(frame(), "");
}

TEST_F(DisplayBuffer, ColourChangesOnlyWhereTheAttributeChanges) {
  frame();
  // Columns 0 to 2 get attribute 1Fh and columns 3 and 4 get 4Eh: five changed cells, but two
  // colours.
  for (int c = 0; c < 5; ++c) set(1, c, uint16_t(c < 3 ? 0x1F41 : 0x4E41));
  const std::string out = frame();
  size_t n = 0;
  // A colour sequence starts with a reset and a semicolon, so counting that prefix counts the
  // colour changes.
  for (size_t p = out.find("\x1b[0;"); p != std::string::npos; p = out.find("\x1b[0;", p + 1)) ++n;
  EXPECT_EQ(n, 2u) << out;
}

struct SgrCase {
  uint8_t attr;
  bool blink, truecolor, mono;
  const char* sgr;
};

TEST(TextColours, AttributeToSgr) {
  // CGA numbers blue 1 and red 4, ANSI the other way round, so those bits swap. 1Fh has foreground
  // 15, bright white (97), and background 1, blue (44).
  const SgrCase cases[] = {
      {0x01, true, false, false, "\x1b[0;34;40m"},  // CGA blue is ANSI blue (4), not red
      {0x04, true, false, false, "\x1b[0;31;40m"},
      {0x06, true, false, false, "\x1b[0;33;40m"},
      {0x03, true, false, false, "\x1b[0;36;40m"},
      {0x1F, true, false, false, "\x1b[0;97;44m"},
      {0x0E, true, false, false, "\x1b[0;93;40m"},
      {0x09, true, false, false, "\x1b[0;94;40m"},
      {0x70, true, false, false, "\x1b[0;30;47m"},
      {0x4F, true, false, false, "\x1b[0;97;41m"},
      {0x9F, true, false, false, "\x1b[0;5;97;44m"},  // blink on: bit 7 blinks
      {0x9F, false, false, false, "\x1b[0;97;104m"},  // blink off: bright background
      {0x1F, true, true, false, "\x1b[0;38;2;255;255;255;48;2;0;0;170m"},
      {0x06, true, true, false, "\x1b[0;38;2;170;85;0;48;2;0;0;0m"},
      {0x01, true, false, true, "\x1b[0;4;37;40m"},  // MDA underline
      {0x07, true, false, true, "\x1b[0;37;40m"},
      {0x0F, true, false, true, "\x1b[0;97;40m"},
      {0x17, true, false, true, "\x1b[0;37;40m"},  // colour backgrounds are black
      {0x70, true, false, true, "\x1b[0;30;47m"},  // reverse
      {0x00, true, false, true, "\x1b[0;30;40m"},  // invisible
  };
  for (const auto& c : cases) {
    TermStyle s;
    s.blink = c.blink;
    s.truecolor = c.truecolor;
    s.monochrome = c.mono;
    std::string out;
    pc::term::append_sgr(pc::term::pen_of(c.attr, s), s.truecolor, &out);
    EXPECT_EQ(out, c.sgr) << std::hex << int(c.attr) << " blink " << c.blink << " true " << c.truecolor << " mono "
                          << c.mono;
  }
}

TEST_F(DisplayBuffer, StyleChangeRedrawsEverything) {
  frame();
  // No cell changes here; the new style alone must make the old picture stale.
  style.blink = false;
  EXPECT_NE(frame().find("\x1b[2J"), std::string::npos);
  style.truecolor = true;
  EXPECT_NE(frame().find("38;2;"), std::string::npos);
}

TEST_F(DisplayBuffer, CodePageGlyphs) {
  frame();
  // Ten bytes fill the row in one attribute, so the glyphs come out side by side. 01h and 1Eh must
  // appear as pictures, not control codes; 00h shows as a blank but is still written, since 0x0700
  // differs from 0x0720.
  const uint8_t bytes[] = {0xB0, 0xB1, 0xB2, 0xDB, 0x01, 0x1E, 0xC4, 0x8D, 0xF8, 0x00};
  for (int c = 0; c < 10; ++c) set(0, c, uint16_t(0x0700 | bytes[c]));
  const std::string out = frame();
  EXPECT_NE(out.find("░▒▓█☺▲─Н° "), std::string::npos) << out;
}

TEST_F(DisplayBuffer, CursorFollowsPositionAndShape) {
  frame();
  // Only the cursor differs, so the frame carries its shape and place, and no hiding since no cell
  // is drawn.
  cursor = {2, 5, CursorShape::Block};
  std::string out = frame();
  EXPECT_NE(out.find("\x1b[1 q"), std::string::npos);
  EXPECT_NE(out.find("\x1b[3;6H"), std::string::npos);
  EXPECT_EQ(out.find("\x1b[?25l"), std::string::npos);
  cursor.shape = CursorShape::Hidden;
  out = frame();
  // Exact match: hiding sends neither a move nor a shape.
  EXPECT_EQ(out, "\x1b[?25l");
  EXPECT_EQ(frame(), "");
  cursor = {1, 1, CursorShape::Underline};
  out = frame();
  EXPECT_NE(out.find("\x1b[3 q"), std::string::npos);
  EXPECT_NE(out.find("\x1b[2;2H"), std::string::npos);
  EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);
  cursor = {9, 1, CursorShape::Underline};  // off the screen: not shown
  EXPECT_EQ(frame(), "\x1b[?25l");
}

TEST_F(DisplayBuffer, CellsChangeWithTheCursorHiddenMeanwhile) {
  // A full redraw too (first frame, after a resize or a return from another program).
  std::string out = frame();
  EXPECT_EQ(out.find("\x1b[?25l"), 0u);
  // The sequence that shows the cursor is six bytes long, so this checks that it comes last, after
  // all the drawing.
  EXPECT_EQ(out.substr(out.size() - 6), "\x1b[?25h");
  set(0, 0, 0x0758);
  out = frame();
  EXPECT_EQ(out.find("\x1b[?25l"), 0u);
  EXPECT_EQ(out.substr(out.size() - 6), "\x1b[?25h");
  // A cursor that stays hidden is not switched off again, nor on.
  cursor.shape = CursorShape::Hidden;
  // Sends the one switch-off, so that the next frame can be checked for having none.
  frame();
  set(0, 1, 0x0759);
  out = frame();
  EXPECT_EQ(out.find("\x1b[?25"), std::string::npos) << out;
  // Drops the record of the screen, so the cursor's state on the terminal is unknown too and it is
  // switched off again, though it was hidden already.
  shown.valid = false;
  out = frame();
  EXPECT_EQ(out.find("\x1b[?25l"), 0u);
  EXPECT_EQ(out.find("\x1b[?25h"), std::string::npos);
}

}  // namespace
