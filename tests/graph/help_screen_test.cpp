// The help screen: HELP.TXT lines on the graphics screen until Esc.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "graph/help_screen.h"
#include "graph_fixture.h"

using namespace graph_test;
using namespace gfx;

namespace {

// Runs the help display against real HELP.TXT files and judges it by the pixels it leaves on the
// offscreen screen. The fixture makes the temporary data folder the current one, so a test decides
// by writing the file there whether help is found. Keys are queued before the call, because
// show_help returns only when it is done with them.
class HelpScreen : public GraphFixture {
 protected:
  void SetUp() override {
    GraphFixture::SetUp();
    char buf[4096];
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    oldCwd = buf;
    ASSERT_EQ(chdir(hostDir.c_str()), 0);
    dos::dos_reset();
  }
  void TearDown() override {
    // The process must leave the folder before the base class deletes it, and later tests need the
    // old current folder back.
    ASSERT_EQ(chdir(oldCwd.c_str()), 0);
    dos::dos_reset();
    GraphFixture::TearDown();
  }
  void write_help(const std::string& text) { std::ofstream(hostDir / "HELP.TXT", std::ios::binary) << text; }
  // Whether the 8 x 8 cell at text line `line`, column `col` has lit pixels.
  bool cell_lit(int line, int col) {
    for (int y = 8 * line; y < 8 * line + 8; ++y)
      for (int x = 8 * col; x < 8 * col + 8; ++x)
        if (get_pixel(x, y)) return true;
    return false;
  }
  std::string oldCwd;
};

// The text has 70 lines and the first takes two screen lines, so 71 are wanted while 480 pixel
// rows hold 60 lines of 8.
TEST_F(HelpScreen, ShowsAtMostSixtyLinesAndWrapsLongOnes) {
  std::string text;
  text += std::string(100, '\xDB') + "\r\n";  // 79 on the first screen line, 21 on the next
  for (int i = 1; i < 70; ++i) text += "\xDB\r\n";
  write_help(text);
  put_pixel(600, 300, RED);
  ASSERT_TRUE(show_help());
  EXPECT_EQ(get_pixel(600, 300), BLACK) << "the screen was cleared";
  EXPECT_TRUE(cell_lit(0, 78));
  EXPECT_FALSE(cell_lit(0, 79));
  EXPECT_TRUE(cell_lit(1, 20));
  EXPECT_FALSE(cell_lit(1, 21));
  for (int line = 2; line < 60; ++line) EXPECT_TRUE(cell_lit(line, 0)) << line;
  EXPECT_FALSE(cell_lit(2, 1));
}

TEST_F(HelpScreen, OtherKeysAreDiscardedUntilEsc) {
  write_help(
      "Help\r\n\x1A"
      "after the end of the file\r\n");
  // The high byte is the scan code and the low byte the character. 1B00h has Esc's character code
  // as its scan code, so testing the wrong byte would end the help too early.
  for (uint16_t w : {0x1E61, 0x1B00, 0x3B00, 0x011B, 0x1970}) gfx_queue_key(w);  // Alt+] has scan 1Bh
  ASSERT_TRUE(show_help());
  EXPECT_TRUE(gfx_key_ready()) << "the key after Esc stays";
  EXPECT_EQ(gfx_read_key(), 'p');
  EXPECT_TRUE(cell_lit(0, 3));
  EXPECT_FALSE(cell_lit(1, 0)) << "Ctrl-Z ends the text";
}

TEST_F(HelpScreen, WithoutAHelpFileTheKeyDoesNothing) {
  put_pixel(600, 300, RED);
  EXPECT_FALSE(show_help());
  EXPECT_EQ(get_pixel(600, 300), RED);
}

TEST_F(HelpScreen, FallsBackToTheCopyBesideTheProgram) {
  std::filesystem::create_directory(hostDir / "prog");
  std::ofstream(hostDir / "prog" / "HELP.TXT", std::ios::binary) << "Beside\r\n";
  // No HELP.TXT lies in the current folder here, so the text can come only from this path, given
  // in DOS form.
  std::snprintf(g_graph.helpBesideProgram, sizeof g_graph.helpBesideProgram, "%s",
                dos::dos_path_from_host((hostDir / "prog" / "HELP.TXT").string()).c_str());
  EXPECT_TRUE(show_help());
  EXPECT_TRUE(cell_lit(0, 0));
}

}  // namespace
