/*
 * Exercises the text-mode video services on a scripted machine: mode queries, scrolling, the
 * cursor, character output and the screen dump. The tests act through the bios calls or write
 * straight to video memory, then read the outcome back mostly through pc::script. The fixture
 * starts a new machine before each test, and some tests start another midway to change its size or
 * reset its state. A screen cell is 16 bits, the attribute in the high byte and the character in
 * the low byte.
 */
#include <gtest/gtest.h>

#include <string>

#include "pc/bios.h"
#include "pc/machine.h"

namespace {

class VideoServices : public ::testing::Test {
 protected:
  void SetUp() override { pc::machine_start_scripted(); }
  // Fills row r with the letter 'a' + r in attribute 07h.
  void fill_rows() {
    // Assumes the default 25 by 80 machine; the last row gets 'y'.
    uint16_t* m = bios::video_memory();
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) m[r * 80 + c] = uint16_t(0x0700 | ('a' + r));
  }
  char ch(int r, int c) { return char(pc::script::cell(r, c) & 0xFF); }
};

TEST_F(VideoServices, StartsAsColourTextModeOf80By25) {
  const auto m = bios::video_get_mode();
  EXPECT_EQ(m.mode, 3);
  EXPECT_EQ(m.columns, 80);
  EXPECT_EQ(m.page, 0);
  EXPECT_TRUE(bios::video_vga_present());
  EXPECT_EQ(bios::video_last_row(), 24);
  // The size is rounded up: 80 * 25 cells of two bytes take 4000 bytes, reported as 4096.
  EXPECT_EQ(bios::video_regen_size(), 0x1000);
  EXPECT_EQ(pc::script::cell(10, 10), 0x0720);
}

TEST_F(VideoServices, MonochromeAdapterAnswersLikeAnMda) {
  pc::script::set_monochrome(true);
  EXPECT_EQ(bios::video_get_mode().mode, 7);
  EXPECT_FALSE(bios::video_vga_present());
  EXPECT_FALSE(bios::video_ega_info_changed_bl());
  EXPECT_FALSE(bios::video_crtc_answers());
  pc::machine_start_scripted();  // a new machine is colour again
  EXPECT_EQ(bios::video_get_mode().mode, 3);
}

TEST_F(VideoServices, RowsFollowTheMachine) {
  pc::machine_start_scripted(50, 80);
  EXPECT_EQ(bios::video_rows(), 50);
  EXPECT_EQ(bios::video_last_row(), 49);
  // 50 rows take 8000 bytes, reported as 8192.
  EXPECT_EQ(bios::video_regen_size(), 0x2000);
}

struct ScrollCase {
  const char* name;
  bool up;
  // Rows and columns count from 0, and bottom and right are inside the rectangle. In "up one",
  // rows 2 to 5 move up by one, so row 2 shows the 'd' of row 3 and row 5 goes blank, while column
  // 21 keeps its 'f'.
  int n, top, left, bottom, right;
  // Expected letter at (row, col) probes; ' ' = filled with the blank in attr 1Eh.
  struct Probe {
    int row, col;
    // Also selects the expected attribute: ' ' means 1Eh, a letter means 07h.
    char c;
  } probes[6];
};

// The probes sit at the edges of each rectangle and just outside it. A count of 0, or one above
// the height (9 for 4 rows), blanks the whole rectangle. Bounds past the screen are cut to row 24
// and column 79.
const ScrollCase SCROLLS[] = {
    {"up one",
     true,
     1,
     2,
     10,
     5,
     20,
     {{2, 10, 'd'}, {4, 20, 'f'}, {5, 15, ' '}, {5, 21, 'f'}, {1, 15, 'b'}, {6, 15, 'g'}}},
    {"down two",
     false,
     2,
     2,
     10,
     5,
     20,
     {{2, 10, ' '}, {3, 20, ' '}, {4, 10, 'c'}, {5, 20, 'd'}, {2, 9, 'c'}, {6, 15, 'g'}}},
    {"zero clears",
     true,
     0,
     2,
     10,
     5,
     20,
     {{2, 10, ' '}, {5, 20, ' '}, {3, 15, ' '}, {2, 21, 'c'}, {1, 10, 'b'}, {6, 10, 'g'}}},
    {"more than its height clears",
     false,
     9,
     2,
     10,
     5,
     20,
     {{2, 10, ' '}, {5, 20, ' '}, {4, 12, ' '}, {5, 9, 'f'}, {6, 20, 'g'}, {1, 20, 'b'}}},
    {"clipped to the screen",
     true,
     1,
     23,
     70,
     30,
     90,
     {{23, 79, 'y'}, {24, 79, ' '}, {24, 70, ' '}, {24, 69, 'y'}, {22, 79, 'w'}, {23, 69, 'x'}}},
    {"whole screen",
     true,
     1,
     0,
     0,
     24,
     79,
     {{0, 0, 'b'}, {23, 79, 'y'}, {24, 0, ' '}, {24, 79, ' '}, {12, 40, 'n'}, {1, 1, 'c'}}},
};

TEST_F(VideoServices, ScrollMovesOnlyTheRectangleAndFillsWithTheAttribute) {
  for (const auto& s : SCROLLS) {
    pc::machine_start_scripted();
    // A scroll leaves moved rows and 1Eh blanks behind, so every case needs the letters written
    // afresh.
    fill_rows();
    bios::video_scroll(s.up, uint8_t(s.n), 0x1E, uint8_t(s.top), uint8_t(s.left), uint8_t(s.bottom), uint8_t(s.right));
    for (const auto& p : s.probes) {
      EXPECT_EQ(ch(p.row, p.col), p.c) << s.name << " at " << p.row << "," << p.col;
      // Moved cells keep their own attribute; only the blanks take the one passed to the scroll.
      EXPECT_EQ(pc::script::attr_at(p.row, p.col), p.c == ' ' ? 0x1E : 0x07)
          << s.name << " at " << p.row << "," << p.col;
    }
  }
}

TEST_F(VideoServices, CursorPositionAndShapes) {
  bios::video_set_cursor(12, 34);
  // The row is in the high byte and the column in the low byte, so this is 0x0C22.
  EXPECT_EQ(bios::video_get_cursor(), 12 << 8 | 34);
  EXPECT_EQ(pc::script::cursor(), 12 << 8 | 34);
  struct {
    uint8_t start, end;
    bool visible;
  } shapes[] = {
      {6, 7, true}, {0, 7, true}, {0x0F, 0x00, false}, {0x20, 0x07, false}, {0x26, 0x07, false},
  };
  // The cursor is hidden when the start line lies below the end line (0Fh to 00h) or when bit 5 of
  // the start is set: 26h to 07h is hidden although 6 to 7 is visible.
  for (const auto& s : shapes) {
    bios::video_set_cursor_lines(s.start, s.end);
    EXPECT_EQ(pc::script::cursor_visible(), s.visible) << int(s.start) << "-" << int(s.end);
  }
}

TEST_F(VideoServices, StdoutCharacterBellsAndTeletype) {
  bios::video_set_cursor(3, 78);
  bios::video_write_stdout_char(0x07);
  EXPECT_EQ(pc::script::bell_count(), 1);
  EXPECT_EQ(bios::video_get_cursor(), 3 << 8 | 78);  // the bell does not move the cursor
  bios::video_write_stdout_char('x');
  // This fills column 79, the last one, so the cursor goes on to column 0 of row 4.
  bios::video_write_stdout_char('y');
  EXPECT_EQ(ch(3, 78), 'x');
  EXPECT_EQ(ch(3, 79), 'y');
  EXPECT_EQ(bios::video_get_cursor(), 4 << 8 | 0);  // wrapped
  // The bell byte is kept in the console output, in order with the printed characters.
  EXPECT_EQ(pc::script::console_output(), std::string("\axy"));
  pc::machine_start_scripted();
  EXPECT_EQ(pc::script::bell_count(), 0);
  EXPECT_EQ(pc::script::console_output(), "");
}

TEST_F(VideoServices, LineFeedOnTheLastRowScrollsTheScreen) {
  fill_rows();
  bios::video_set_cursor(24, 5);
  bios::video_write_stdout_char('\n');
  // A line feed leaves the column alone, and on the last row the screen moves instead of the
  // cursor.
  EXPECT_EQ(bios::video_get_cursor(), 24 << 8 | 5);
  EXPECT_EQ(ch(0, 0), 'b');
  EXPECT_EQ(ch(24, 0), ' ');
}

TEST_F(VideoServices, ScreenDumpShowsGlyphsAndAttributes) {
  uint16_t* m = bios::video_memory();
  m[0] = 0x1FC9;  // ╔
  m[1] = 0x4E01;  // ☺
  m[2] = 0x0FA9;  // й
  const std::string row = pc::script::row_text(0);
  EXPECT_EQ(row.substr(0, 8), "╔☺й");
  // Sizes are in UTF-8 bytes: the three glyphs take 3 + 3 + 2, and the other 77 cells one space
  // each.
  EXPECT_EQ(row.size(), 8u + 77u);  // trailing blanks kept
  const std::string dump = pc::script::screen_dump();
  // In the dump a row's text line is followed by its attributes, two hex digits for each of the 80
  // cells; the fourth, 07, belongs to an untouched cell.
  const std::string attrs = dump.substr(row.size() + 1, 160);
  EXPECT_EQ(attrs.substr(0, 8), "1F4E0F07");
  EXPECT_EQ(dump[row.size() + 1 + 160], '\n');
  // The plain text has no attribute lines: row 0 and its newline, then 24 blank rows of 80
  // characters and a newline.
  EXPECT_EQ(pc::script::screen_text().size(), row.size() + 1 + 24 * 81);
}

}  // namespace
