// Writing into windows: control codes, cutting, scrolling, the monochrome rule, row operations.
#include "pc/cp866.h"
#include "tests/textui/textui_fixture.h"
#include "textui/screen.h"

namespace {

// Every test starts with a fresh, open window at (2, 10), so inner (0, 0) is screen cell (3, 11)
// and the frame occupies rows 2 and 7, columns 10 and 31. Tests write through w and read the
// result back from the screen.
class WindowWriteTest : public TextUiTest {
 protected:
  void SetUp() override {
    TextUiTest::SetUp();
    // Inner 4 x 20.
    ASSERT_EQ(win_init(&w, {.wantSave = true,
                            .height = 6,
                            .width = 22,
                            .attr = 0x30,
                            .frameStyle = FRAME_SINGLE_SIDES,
                            .frameAttr = 0x3F}),
              0);
    win_open(&w, 2, 10);
  }
  void TearDown() override {
    win_close(&w);
    TextUiTest::TearDown();
  }
  // Inner row of w as code page 866 bytes.
  std::string inner(int row) { return bytes(3 + row, 11, 20); }
  TextWindow w;
};

// Tab stops lie at multiples of 8: from column 2 or 7 the next is 8, and from 16 it would be 24,
// past the last column, so the cursor stops at 19 and the z is not drawn. Backspace stops at
// column 0 and does not erase. Text past the 20th cell is cut, not wrapped.
TEST_F(WindowWriteTest, ControlCodes) {
  struct Case {
    int startCol;
    const char* text;
    const char* row0;  // the inner row afterwards
    int endCol;
  } cases[] = {
      {0, "ab\tc", "ab      c           ", 9},
      {7, "\tx", "        x           ", 9},
      {0, "abc\bd", "abd                 ", 3},
      {0, "\b\bq", "q                   ", 1},
      {0, "abcd\rX", "Xbcd                ", 1},
      {0,
       "a\x07"
       "b",
       "ab                  ", 2},
      {0, "\x03\x04\x05\x06\x0B\x0C", "\x03\x04\x05\x06\x0B\x0C              ", 6},
      {0, "0123456789abcdefghijKLMN", "0123456789abcdefghij", 19},
      {16, "\t\tz", "                    ", 19},
  };
  for (const Case& k : cases) {
    // Scrolling by 0 lines blanks the whole inside, so no case sees the text of the one before.
    win_scroll_up(&w, 0);
    win_goto(&w, 0, k.startCol);
    win_write(&w, k.text, 0x0E);
    EXPECT_EQ(inner(0), k.row0) << k.text;
    EXPECT_EQ(w.curCol, k.endCol) << k.text;
  }
  // One bell over all the cases: only the \x07 rings, and it takes up no cell.
  EXPECT_EQ(pc::script::bell_count(), 1);
}

// Code 1 takes the next byte as the new attribute, and code 2 goes back to the one passed in. The
// literals are split because b and c are hex digits and would otherwise be read as part of the
// escape before them.
TEST_F(WindowWriteTest, AttributeSwitchAndBackgroundMerge) {
  win_write_at(&w, 1, 0,
               "a\x01\x4E"
               "b\x02"
               "c",
               0x0E);
  EXPECT_EQ(at(4, 11), 0x3E);  // no background: the window's is added
  EXPECT_EQ(at(4, 12), 0x4E);
  EXPECT_EQ(at(4, 13), 0x3E);
  EXPECT_EQ(inner(1).substr(0, 3), "abc");
  // The three letters, the tab and the line feed count one each; the attribute codes and the byte
  // after code 1 count nothing.
  EXPECT_EQ(visible_length("a\x01\x4E"
                           "b\x02"
                           "c\t\n"),
            5);
}

// A line feed also returns to column 0, so each word starts its row. On the last inner row the
// cursor stays at 3 and the contents move up instead, which drops "one".
TEST_F(WindowWriteTest, LineFeedMovesDownThenScrollsOnLastRow) {
  win_write_at(&w, 0, 0, "one\ntwo\nthree\nfour", 0x0E);
  EXPECT_EQ(w.curRow, 3);
  EXPECT_EQ(inner(3).substr(0, 4), "four");
  win_write(&w, "\nfive", 0x0E);
  EXPECT_EQ(w.curRow, 3);
  EXPECT_EQ(inner(0).substr(0, 3), "two");
  EXPECT_EQ(inner(2).substr(0, 4), "four");
  EXPECT_EQ(inner(3).substr(0, 5), "five ");
  EXPECT_EQ(ch(2, 11), 0xCD);  // the frame stays
  EXPECT_EQ(ch(7, 11), 0xCD);
}

TEST_F(WindowWriteTest, RowHighlightAndRestore) {
  win_write_at(&w, 2, 0, "row", 0x0E);
  // One byte for each inner column; win_highlight_row fills it with the attributes it replaces.
  uint8_t saved[20] = {};
  win_highlight_row(&w, 2, 0x1E, saved);
  EXPECT_EQ(at(5, 11), 0x1E);
  EXPECT_EQ(at(5, 30), 0x1E);
  // The written cells had 0x3E and the untouched ones 0x30. Restoring a single attribute for the
  // whole row would lose that difference.
  EXPECT_EQ(saved[0], 0x3E);
  EXPECT_EQ(saved[19], 0x30);
  win_restore_row(&w, 2, saved, nullptr);
  EXPECT_EQ(at(5, 11), 0x3E);
  EXPECT_EQ(at(5, 30), 0x30);
  EXPECT_EQ(inner(2).substr(0, 3), "row");
}

// A negative count shifts left, a positive one right, and the freed cells become blank. A count of
// 0 blanks the row, as does one of the row's width or more in either direction.
TEST_F(WindowWriteTest, ShiftRow) {
  struct Case {
    int n;
    const char* row;
  } cases[] = {
      {-3, "defghijklmnopqrst   "}, {2, "  abcdefghijklmnopqr"},   {0, "                    "},
      {20, "                    "}, {-25, "                    "},
  };
  for (const Case& k : cases) {
    win_write_at(&w, 1, 0, "abcdefghijklmnopqrst", 0x0E);
    win_shift_row(&w, 1, k.n);
    EXPECT_EQ(inner(1), k.row) << k.n;
    EXPECT_EQ(ch(4, 10), 0xB3) << k.n;  // frame untouched
    EXPECT_EQ(ch(4, 31), 0xB3) << k.n;
  }
  // Inner rows are 0 to 3, so row 4 would be screen row 7, the bottom frame.
  win_shift_row(&w, 4, 1);  // beyond the inner rows: nothing
  EXPECT_EQ(ch(7, 12), 0xCD);
}

TEST(MonochromeRule, AttributeTable) {
  pc::machine_start_scripted();
  textui_reset();
  // Set before scr_init, which reads the adapter type into the screen state.
  pc::script::set_monochrome(true);
  scr_init();
  ASSERT_TRUE(g_tui.screen.monochrome);
  EXPECT_EQ(g_tui.screen.videoSegment, 0xB000);
  // Background 7 stays, with foreground 0 or, if the intensity bit is set, F: 0x74 gives 0x70 and
  // 0x78 gives 0x7F. Other backgrounds become 0 and a non-zero foreground F. The top bit is kept,
  // so 0x9E gives 0x8F.
  struct Case {
    uint8_t in, out;
  } cases[] = {{0x17, 0x0F}, {0x70, 0x70}, {0x78, 0x7F}, {0x00, 0x00}, {0x74, 0x70},
               {0x9E, 0x8F}, {0xF8, 0xFF}, {0x1F, 0x0F}, {0x07, 0x0F}};
  for (const Case& k : cases) {
    EXPECT_EQ(scr_mono_attr(k.in), k.out) << std::hex << int(k.in);
    // scr_put_cell applies the rule itself, so callers pass colour attributes unchanged.
    scr_put_cell('x', k.in, 0, 0);
    EXPECT_EQ(pc::script::attr_at(0, 0), k.out) << std::hex << int(k.in);
  }
  // Frames with a background become reverse video.
  TextWindow w;
  ASSERT_EQ(win_init(&w, {.wantSave = true,
                          .height = 3,
                          .width = 10,
                          .attr = 0x70,
                          .frameStyle = FRAME_SINGLE_SIDES,
                          .frameAttr = 0x1F}),
            0);
  win_open(&w, 5, 5);
  // The plain rule would turn 0x1F into 0x0F; a frame gets background 7 instead.
  EXPECT_EQ(pc::script::attr_at(5, 5), 0x7F);
  win_close(&w);
}

// On a colour screen the same function must hand the attribute back unchanged.
TEST(MonochromeRule, ColourScreenKeepsAttributes) {
  pc::machine_start_scripted();
  textui_reset();
  scr_init();
  EXPECT_FALSE(g_tui.screen.monochrome);
  EXPECT_EQ(g_tui.screen.adapterClass, 2);
  EXPECT_EQ(scr_mono_attr(0x17), 0x17);
}

// Each cell takes two bytes, so 132 columns make 264 bytes a row.
TEST(ScreenInit, RowsAndColumnsFromTheBios) {
  pc::machine_start_scripted(50, 132);
  textui_reset();
  scr_init();
  EXPECT_EQ(g_tui.screen.rows, 50);
  EXPECT_EQ(g_tui.screen.lastRow, 49);
  EXPECT_EQ(g_tui.screen.columns, 132);
  EXPECT_EQ(g_tui.screen.bytesPerRow, 264);
  scr_put_cell('Z', 0x1F, 49, 131);
  scr_put_cell('Q', 0x1F, 50, 0);  // beyond the last row: ignored
  scr_put_cell('Q', 0x1F, -1, 3);  // negative: ignored
  EXPECT_EQ(scr_read_cell(49, 131), 0x1F5A);
  // Clamping row -1 to 0 would have left the Q here.
  EXPECT_EQ(pc::script::cell(0, 3) & 0xFF, ' ');
}

// Only a call with CURSOR_REMEMBERED changes the stored mode, and CURSOR_AGAIN applies whatever is
// stored. After the temporary hide that is still the block; after a remembered hide, CURSOR_AGAIN
// keeps the cursor hidden.
TEST(ScreenCursor, ShapesAndTheRememberedMode) {
  pc::machine_start_scripted();
  textui_reset();
  scr_init();
  scr_cursor_shape(CURSOR_BLOCK, CURSOR_REMEMBERED);
  EXPECT_TRUE(pc::script::cursor_visible());
  EXPECT_EQ(g_tui.screen.cursorMode, CURSOR_BLOCK);
  scr_cursor_shape(CURSOR_HIDDEN, CURSOR_TEMPORARY);  // temporary: not remembered
  EXPECT_FALSE(pc::script::cursor_visible());
  EXPECT_EQ(g_tui.screen.cursorMode, CURSOR_BLOCK);
  scr_cursor_shape(CURSOR_AGAIN, CURSOR_REMEMBERED);
  EXPECT_TRUE(pc::script::cursor_visible());
  scr_cursor_shape(CURSOR_HIDDEN, CURSOR_REMEMBERED);
  scr_cursor_shape(CURSOR_AGAIN, CURSOR_REMEMBERED);
  EXPECT_FALSE(pc::script::cursor_visible());
  scr_set_cursor(7, 9);
  EXPECT_EQ(scr_get_cursor(), 0x0709);
}

}  // namespace
