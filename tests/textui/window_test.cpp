// Windows: save-buffer exchange, frames with titles and footers, placement off the screen.
#include <cstring>

#include "pc/cp866.h"
#include "tests/textui/textui_fixture.h"
#include "textui/screen.h"

namespace {

using WindowTest = TextUiTest;

// A frame takes one cell on each side, so 6 x 20 outside leaves 4 x 18 inside; without a frame
// both sizes are equal. The save buffer exists from win_init on, and only when wantSave asks for
// it.
TEST_F(WindowTest, InitSetsInnerSizeAndBuffer) {
  TextWindow framed, plain;
  ASSERT_EQ(win_init(&framed, {.wantSave = true,
                               .height = 6,
                               .width = 20,
                               .attr = 0x17,
                               .frameStyle = FRAME_SINGLE_SIDES,
                               .frameAttr = 0x1F}),
            0);
  EXPECT_EQ(framed.innerHeight, 4);
  EXPECT_EQ(framed.innerWidth, 18);
  EXPECT_NE(framed.saveBuf, nullptr);
  EXPECT_EQ(framed.shown, 0);
  ASSERT_EQ(win_init(&plain, {.height = 6, .width = 20, .attr = 0x17}), 0);
  EXPECT_EQ(plain.innerHeight, 6);
  EXPECT_EQ(plain.innerWidth, 20);
  EXPECT_EQ(plain.saveBuf, nullptr);
  // Closing works on a window that was never opened, and it resets the buffer pointer to null.
  win_close(&framed);
  EXPECT_EQ(framed.saveBuf, nullptr);
}

// The buffer starts with two cursor bytes, then holds the covered cells column by column, two
// bytes each, character before attribute. In this 2 x 3 window the cell at row 1, column 2 is
// number 2 * 2 + 1 = 5 and lies at byte 2 + 5 * 2 = 12.
TEST_F(WindowTest, OpenSavesColumnMajorWithCursor) {
  fill_pattern();
  scr_set_cursor(3, 7);
  TextWindow w;
  ASSERT_EQ(win_init(&w, {.wantSave = true, .height = 2, .width = 3, .attr = 0x20}), 0);
  // Read before win_open, which paints over these cells.
  const uint16_t under[2][3] = {{pc::script::cell(5, 10), pc::script::cell(5, 11), pc::script::cell(5, 12)},
                                {pc::script::cell(6, 10), pc::script::cell(6, 11), pc::script::cell(6, 12)}};
  win_open(&w, 5, 10);
  EXPECT_EQ(w.saveBuf[0], 7);  // column first, then row
  EXPECT_EQ(w.saveBuf[1], 3);
  int slot = 2;
  // The column is the outer loop because the slots must be visited in the buffer's order; swapping
  // the loops would compare the wrong cells.
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 2; ++r, slot += 2)
      EXPECT_EQ(w.saveBuf[slot] | w.saveBuf[slot + 1] << 8, under[r][c]) << r << "," << c;
  // Attribute 0x20 in the high byte, a space (also 0x20) in the low byte.
  EXPECT_EQ(pc::script::cell(5, 10), 0x2020);
  // bottom and right are the last cells inside the window, not one past it: 5 + 2 - 1 and 10 + 3 -
  // 1.
  EXPECT_EQ(w.bottom, 6);
  EXPECT_EQ(w.right, 12);
  win_close(&w);
}

// The second window covers part of the first, so its buffer holds cells of the first window's
// picture. They have to be closed in reverse order: closing the first one early would let the
// second put pieces of it back on the screen.
TEST_F(WindowTest, NestedWindowsRestoreInReverseOrder) {
  fill_pattern();
  scr_set_cursor(2, 4);
  // Taken after the cursor is set and before any window opens; the last checks compare both the
  // cells and the cursor with this moment.
  const auto before = snapshot();
  TextWindow a, b;
  ASSERT_EQ(win_init(&a, {.wantSave = true,
                          .height = 10,
                          .width = 30,
                          .attr = 0x17,
                          .frameStyle = FRAME_DOUBLE,
                          .frameAttr = 0x1F,
                          .title = " A "_cp,
                          .titleAttr = 0x1E}),
            0);
  ASSERT_EQ(win_init(&b, {.wantSave = true,
                          .height = 8,
                          .width = 20,
                          .attr = 0x4F,
                          .frameStyle = FRAME_SINGLE_SIDES,
                          .frameAttr = 0x4E,
                          .footer = " B "_cp,
                          .footerAttr = 0x4F}),
            0);
  win_open(&a, 3, 5);
  win_write_at(&a, 2, 2, "inside a", 0x1E);
  const auto withA = snapshot();
  win_open(&b, 6, 20);
  win_write_at(&b, 1, 1, "inside b", 0x4F);
  // Hiding must bring back the first window's cells, including those under the overlap, and keep
  // the second window's own picture for win_show.
  win_hide(&b);
  EXPECT_EQ(snapshot(), withA);
  win_show(&b);
  // The text was written once, before the hide, so finding it here shows that win_show brought
  // back the contents and not just an empty frame. Inner (1, 1) is screen row 6 + 1 + 1 and column
  // 20 + 1 + 1.
  EXPECT_EQ(bytes(8, 22, 8), "inside b");
  win_close(&b);
  EXPECT_EQ(snapshot(), withA);
  win_close(&a);
  EXPECT_EQ(snapshot(), before);
  // Row in the high byte, column in the low one: the (2, 4) set at the start, handed back through
  // both windows.
  EXPECT_EQ(pc::script::cursor(), 0x0204);
}

// Two cursor positions are in play: the one from before the window opened, which returns on hide
// and close, and the window's own, which returns on show.
TEST_F(WindowTest, HideKeepsPictureAndShowBringsCursorBack) {
  TextWindow w;
  ASSERT_EQ(
      win_init(
          &w,
          {.wantSave = true, .height = 5, .width = 12, .attr = 0x30, .frameStyle = FRAME_SINGLE, .frameAttr = 0x3F}),
      0);
  scr_set_cursor(20, 1);
  win_open(&w, 2, 2);
  win_write_at(&w, 1, 3, "xy", 0x31);
  const auto picture = snapshot();
  win_hide(&w);
  // Row 20 is 0x14 and column 1 is 0x01, the position from before win_open.
  EXPECT_EQ(pc::script::cursor(), 0x1401);
  win_show(&w);
  EXPECT_EQ(snapshot(), picture);
  EXPECT_EQ(w.curRow, 1);
  // The text began at inner column 3 and is two characters long, so the window's cursor stands at
  // 5.
  EXPECT_EQ(w.curCol, 5);
  // The window's origin, one cell of frame and the inner position add up to row 4, column 8.
  EXPECT_EQ(pc::script::cursor(), (2 + 1 + 1) << 8 | (2 + 1 + 5));
  win_close(&w);
  EXPECT_EQ(pc::script::cursor(), 0x1401);
}

// After a move the buffer must hold what lies under the new place. If it still held the cells from
// under the old one, closing would paint them at (12, 40) and the final comparison would fail.
TEST_F(WindowTest, MoveCarriesThePicture) {
  fill_pattern();
  const auto before = snapshot();
  TextWindow w;
  ASSERT_EQ(win_init(&w, {.wantSave = true,
                          .height = 4,
                          .width = 10,
                          .attr = 0x20,
                          .frameStyle = FRAME_SINGLE_SIDES,
                          .frameAttr = 0x2F}),
            0);
  win_open(&w, 1, 1);
  win_write_at(&w, 0, 0, "moved", 0x2E);
  win_move(&w, 12, 40);
  // Inner (0, 0) of a framed window at (12, 40).
  EXPECT_EQ(bytes(13, 41, 5), "moved");
  // The old place is uncovered by the move itself, before any close. A snapshot is stored row by
  // row, so cell (2, 2) of an 80-column screen is entry 162.
  EXPECT_EQ(ch(2, 2), before[2 * 80 + 2] & 0xFF);
  win_close(&w);
  EXPECT_EQ(snapshot(), before);
}

// With no wantSave there is nothing to put back, so win_hide clears the flag and the picture stays
// on the screen. A caller who needs the screen restored must ask for the buffer in win_init.
TEST_F(WindowTest, HideWithoutBufferOnlyMarksHidden) {
  TextWindow w;
  ASSERT_EQ(win_init(&w, {.height = 3, .width = 10, .attr = 0x20}), 0);
  win_open(&w, 0, 0);
  const auto shown = snapshot();
  win_hide(&w);
  EXPECT_EQ(w.shown, 0);
  EXPECT_EQ(snapshot(), shown);
}

// Position and size may reach past any of the edges tried here. Drawing, saving and restoring all
// have to skip the same cells, or closing would not give the old screen back.
TEST_F(WindowTest, PartlyOffScreenTouchesOnlyVisibleCells) {
  fill_pattern();
  const auto before = snapshot();
  TextWindow w;
  ASSERT_EQ(
      win_init(
          &w,
          {.wantSave = true, .height = 6, .width = 10, .attr = 0x20, .frameStyle = FRAME_DOUBLE, .frameAttr = 0x2F}),
      0);
  win_open(&w, 22, 75);  // 3 rows and 5 columns on the screen
  // Only the background is compared, because the frame (0x2F) and the inside (0x20) differ in the
  // foreground.
  for (int r = 22; r < 25; ++r)
    for (int c = 75; c < 80; ++c) EXPECT_EQ(at(r, c) & 0xF0, 0x20) << r << "," << c;
  // The neighbours just above and just left of the window's corner must be untouched.
  EXPECT_EQ(pc::script::cell(21, 75), before[21 * 80 + 75]);
  EXPECT_EQ(pc::script::cell(22, 74), before[22 * 80 + 74]);
  win_close(&w);
  EXPECT_EQ(snapshot(), before);

  TextWindow left;
  ASSERT_EQ(win_init(&left, {.wantSave = true, .height = 3, .width = 6, .attr = 0x20}), 0);
  win_open(&left, 4, -1);  // one column left of the screen, as the message box's outer window
  EXPECT_EQ(at(4, 0), 0x20);
  // Six columns from -1 end at 4, so column 5 is the first one the window must leave alone.
  EXPECT_EQ(pc::script::cell(4, 5), before[4 * 80 + 5]);
  win_close(&left);
  EXPECT_EQ(snapshot(), before);
}

// In a 4 x 6 window at (1, 1) the corners are at rows 1 and 4, columns 1 and 6. Each side is
// sampled away from them, since the corners have characters of their own.
TEST_F(WindowTest, FrameCharactersPerStyle) {
  struct Case {
    int style;
    uint8_t v, h, tl, tr, bl, br;
  } cases[] = {{FRAME_SINGLE_SIDES, 0xB3, 0xCD, 0xD5, 0xB8, 0xD4, 0xBE},
               {FRAME_DOUBLE, 0xBA, 0xCD, 0xC9, 0xBB, 0xC8, 0xBC},
               {FRAME_SINGLE, 0xB3, 0xC4, 0xDA, 0xBF, 0xC0, 0xD9},
               {FRAME_BLANK, ' ', ' ', ' ', ' ', ' ', ' '}};
  for (const Case& k : cases) {
    TextWindow w;
    ASSERT_EQ(
        win_init(&w,
                 {.wantSave = true, .height = 4, .width = 6, .attr = 0x10, .frameStyle = k.style, .frameAttr = 0x1F}),
        0);
    win_open(&w, 1, 1);
    EXPECT_EQ(ch(1, 1), k.tl) << k.style;
    EXPECT_EQ(ch(1, 6), k.tr) << k.style;
    EXPECT_EQ(ch(4, 1), k.bl) << k.style;
    EXPECT_EQ(ch(4, 6), k.br) << k.style;
    EXPECT_EQ(ch(1, 3), k.h) << k.style;
    EXPECT_EQ(ch(4, 3), k.h) << k.style;
    EXPECT_EQ(ch(2, 1), k.v) << k.style;
    EXPECT_EQ(ch(3, 6), k.v) << k.style;
    // Holds for the blank style too: its frame is made of spaces but is still painted in the frame
    // attribute.
    EXPECT_EQ(at(2, 1), 0x1F);
    win_close(&w);
  }
}

// A title starts at (width - length + 1) / 2: for 5 characters in 20 columns that is 16 / 2 = 8. A
// footer ends one cell before the right corner: 20 - 5 - 1 = 14. The second case is the exception,
// where both texts are long enough to start at column 0.
TEST_F(WindowTest, TitleAndFooterPlacement) {
  struct Case {
    int width;
    const char* title;
    int titleCol;  // outer column, or -1 for an unbroken line
    const char* footer;
    int footerCol;
  } cases[] = {
      {20, "abcde", 8, "vwxyz", 14},
      {20, "0123456789012345678", 0, "012345678901234567", 0},  // width - 1 and width - 2 long
      {20, "012345678901234567", 1, "01234567890123456", 2},    // one shorter each
      {20, "\x01\x1E\x02", -1, "\x02", -1},                     // nothing visible
      {21, "ab", 10, "ab", 18},
  };
  for (const Case& k : cases) {
    TextWindow w;
    ASSERT_EQ(win_init(&w, {.wantSave = true,
                            .height = 5,
                            .width = k.width,
                            .attr = 0x10,
                            .frameStyle = FRAME_SINGLE_SIDES,
                            .frameAttr = 0x1F,
                            .title = k.title,
                            .titleAttr = 0x1E,
                            .footer = k.footer,
                            .footerAttr = 0x1A}),
              0);
    win_open(&w, 2, 0);
    // The text consists of attribute codes alone, so there is nothing to place and the line must
    // run from corner to corner.
    if (k.titleCol < 0) {
      for (int c = 1; c < k.width - 1; ++c) EXPECT_EQ(ch(2, c), 0xCD) << c;
      for (int c = 1; c < k.width - 1; ++c) EXPECT_EQ(ch(6, c), 0xCD) << c;
    } else {
      // Plain strlen will do, because the texts that reach this branch contain no attribute codes.
      const int tl = static_cast<int>(strlen(k.title)), fl = static_cast<int>(strlen(k.footer));
      // The corners are drawn last, over a text that starts on them.
      const int tFrom = k.titleCol == 0 ? 1 : k.titleCol, fFrom = k.footerCol == 0 ? 1 : k.footerCol;
      // For a text at column 0 the comparison drops the first character, which the corner hides:
      // of the 19 characters, 18 are compared from column 1.
      EXPECT_EQ(bytes(2, tFrom, tl - (tFrom - k.titleCol)), std::string(k.title + (tFrom - k.titleCol))) << k.title;
      EXPECT_EQ(bytes(6, fFrom, fl - (fFrom - k.footerCol)), std::string(k.footer + (fFrom - k.footerCol))) << k.footer;
      // The line must continue right up to the text. A text at column 0 or 1 has no line cell
      // before it, only the corner at most.
      if (k.titleCol > 1) { EXPECT_EQ(ch(2, k.titleCol - 1), 0xCD); }
      if (k.titleCol + tl < k.width - 1) { EXPECT_EQ(ch(2, k.titleCol + tl), 0xCD); }
      EXPECT_EQ(at(2, tFrom), 0x1E);
      EXPECT_EQ(at(6, fFrom), 0x1A);
    }
    EXPECT_EQ(ch(6, k.width - 1), 0xBE);
    win_close(&w);
  }
}

// A title attribute with background 0 keeps its foreground and takes the frame's background: 0x01
// on 0x70 gives 0x71. One character in 33 columns sits at 33 / 2 = 16.
TEST_F(WindowTest, TitleWithoutBackgroundTakesFrameBackground) {
  TextWindow w;
  ASSERT_EQ(win_init(&w, {.wantSave = true,
                          .height = 3,
                          .width = 33,
                          .attr = 0x70,
                          .frameStyle = FRAME_SINGLE_SIDES,
                          .frameAttr = 0x70,
                          .title = "T",
                          .titleAttr = 0x01}),
            0);
  win_open(&w, 0, 0);
  EXPECT_EQ(ch(0, 16), 'T');
  EXPECT_EQ(at(0, 16), 0x71);
  win_close(&w);
}

// The inside is 3 x 8, so row 9 and column 20 are cut to 2 and 7. The stored position and the
// hardware cursor must agree; the latter adds the window's origin and the frame.
TEST_F(WindowTest, GotoClampsToInnerArea) {
  TextWindow w;
  ASSERT_EQ(win_init(&w, {.wantSave = true,
                          .height = 5,
                          .width = 10,
                          .attr = 0x20,
                          .frameStyle = FRAME_SINGLE_SIDES,
                          .frameAttr = 0x2F}),
            0);
  win_open(&w, 4, 6);
  win_goto(&w, 9, 20);
  EXPECT_EQ(w.curRow, 2);
  EXPECT_EQ(w.curCol, 7);
  EXPECT_EQ(pc::script::cursor(), (4 + 1 + 2) << 8 | (6 + 1 + 7));
  win_close(&w);
}

}  // namespace
