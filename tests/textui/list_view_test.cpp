// The list viewer, and the operator instructions read from instreg.txt.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "pc/cp866.h"
#include "pc/dos.h"
#include "pc/platform_config.h"
#include "tests/textui/textui_fixture.h"
#include "textui/input.h"
#include "textui/instructions_window.h"
#include "textui/list_view.h"

namespace {

// Passed through list_view to numbered_text, and also used by the test to build the line it
// expects.
char g_linePrefix[] = "line";

class ListViewTest : public FramedListTest {
 protected:
  // The first visible line of the list, which shows where the view has scrolled to.
  std::string top_line() { return bytes(3, 11, 7); }
};

// The window shows five lines, so the last top line of 20 is 20 - 5 = 15. PgDn and PgUp move by
// four, which keeps one line of the old page in view: End, PgUp gives 15 - 4 = 11. Enter returns
// the top line, while the exit lists give -1 and -256 as in the line editor.
TEST_F(ListViewTest, Paging) {
  struct Case {
    int count, initialTop;
    std::vector<uint16_t> keys;
    int result, top;
    const char* arrows;
  } cases[] = {
      {20, 0, {KEY_ENTER}, 0, 0, " \x19"},
      {20, 30, {KEY_ENTER}, 15, 15, "\x18 "},  // beyond the text: its last page
      {20, 16, {KEY_ENTER}, 15, 15, "\x18 "},
      {20, 7, {KEY_ENTER}, 7, 7, "\x18\x19"},
      {20, 0, {KEY_DOWN, KEY_ENTER}, 1, 1, "\x18\x19"},
      {20, 0, {KEY_UP, KEY_ENTER}, 0, 0, " \x19"},
      {20, 0, {KEY_PGDN, KEY_ENTER}, 4, 4, "\x18\x19"},
      {20, 0, {KEY_PGDN, KEY_PGDN, KEY_PGDN, KEY_PGDN, KEY_ENTER}, 15, 15, "\x18 "},
      {20, 15, {KEY_DOWN, KEY_PGDN, KEY_ENTER}, 15, 15, "\x18 "},
      {20, 0, {KEY_END, KEY_PGUP, KEY_ENTER}, 11, 11, "\x18\x19"},
      {20, 2, {KEY_PGUP, KEY_ENTER}, 0, 0, " \x19"},
      {20, 9, {KEY_HOME, KEY_ENTER}, 0, 0, " \x19"},
      {20, 3, {KEY_UP, KEY_ENTER}, 2, 2, "\x18\x19"},
      {20, 0, {0x5133, '4', KEY_F3, KEY_ENTER}, 0, 0, " \x19"},  // keypad with NumLock: characters
      {3, 0, {KEY_DOWN, KEY_PGDN, KEY_END, KEY_ENTER}, 0, 0, "  "},
      {20, 4, {KEY_ESC}, -1, 4, "\x18\x19"},
      {20, 4, {KEY_F2}, -256, 4, "\x18\x19"},
  };
  for (const Case& k : cases) {
    for (uint16_t key : k.keys) pc::script::keys({key});
    // A value no case expects, so the check below proves that top is written on every exit, Esc
    // and F2 included.
    int top = -1;
    EXPECT_EQ(list_view(&w, &w, k.count, 0x0F, &top, k.initialTop, numbered_text, g_linePrefix, "\x1B", "\x3C"),
              k.result)
        << k.count << "/" << k.initialTop << "/" << k.keys.size();
    EXPECT_EQ(top, k.top);
    char expect[16];
    numbered_text(expect, k.top, g_linePrefix);
    EXPECT_EQ(top_line(), expect);
    // The two cells on the bottom frame row tell whether there are lines above and below; a blank
    // means the list ends on that side.
    EXPECT_EQ(bytes(8, 32, 2), k.arrows) << k.count << "/" << k.initialTop << "/" << k.keys.size();
  }
  // No key is queued here, so an empty list has to return at once, and it must cope with a null
  // top pointer.
  EXPECT_EQ(list_view(&w, &w, 0, 0x0F, nullptr, 0, numbered_text, g_linePrefix, nullptr, nullptr), 0);
}

TEST_F(ListViewTest, Clicks) {
  struct Case {
    std::vector<std::pair<int, int>> clicks;
    // Zero means that no key is sent, because the last click ends the view by itself.
    uint16_t key;
    int result;
  } cases[] = {
      {{{6, 20}}, KEY_ENTER, 4},             // lower half (inner row 3 of 7 outer rows): down
      {{{6, 20}, {3, 20}}, KEY_ENTER, 0},    // then the upper half: up
      {{{2, 20}}, 0, RESULT_CLICK_OUTSIDE},  // the frame
      {{{6, 20}, {20, 20}}, 0, RESULT_CLICK_OUTSIDE},
  };
  for (const Case& k : cases) {
    for (auto [r, c] : k.clicks) {
      pc::script::click(r, c);
      pc::script::wait_ms(5);
    }
    if (k.key) pc::script::keys({k.key});
    // Each click scrolls a page of four lines. Enter then returns the top line reached: 4 after
    // one click down, and 0 after going down and up again.
    EXPECT_EQ(list_view(&w, &w, 20, 0x0F, nullptr, 0, numbered_text, g_linePrefix, "\x1B", nullptr), k.result);
    mouse_control(MOUSE_FORGET_CLICK);
  }
}

// instreg.txt in a scratch folder mapped as drive C:, the program folder C:\.
class InstructionsTest : public TextUiTest {
 protected:
  // Builds a private drive C: so that the program reads the instreg.txt written by the test. The
  // drive map is set before the DOS layer is reset, and the current drive is chosen after that.
  void SetUp() override {
    TextUiTest::SetUp();
    mouse_control(MOUSE_INIT);
    // Must be a writable array: mkdtemp replaces the X's in place with the name it creates.
    char tmpl[] = "/tmp/instrtestXXXXXX";
    root_ = mkdtemp(tmpl);
    pc::PlatformConfig cfg;
    cfg.drives.push_back({'C', root_, false, false});
    pc::platform_config_set(cfg);
    dos::dos_reset();
    // DOS numbers the drives from A = 0, so 2 is C.
    dos::dos_set_drive(2);
    strcpy(g_tui.programDir, "C:\\");
    fill_pattern();
    before = snapshot();
    shot_.clear();
  }
  // Removes the scratch folder and reloads the normal configuration. The second reset follows the
  // reload, so the DOS layer doesn't go on with the test's drive map.
  void TearDown() override {
    dos::dos_reset();
    std::system(("rm -rf '" + root_ + "'").c_str());
    pc::platform_config_reload();
    dos::dos_reset();
    TextUiTest::TearDown();
  }
  // Binary mode keeps CR, NUL and Ctrl-Z bytes as given. Each call replaces the whole file, and
  // the stream is closed on return, before the window reads it.
  void write_file(const std::string& bytes) {
    std::ofstream f(root_ + "/instreg.txt", std::ios::binary);
    f << bytes;
  }
  // Opens the instructions, takes a picture after the keys, then leaves with Esc.
  void open(std::vector<uint16_t> keys) {
    for (uint16_t k : keys) pc::script::keys({k});
    pc::script::wait_ms(1);
    // The picture has to be queued in advance, because instructions_window returns only after it
    // has been left. The lambda can reach shot_ without a capture because the member is static.
    pc::script::call([](void*) { shot_ = TextUiTest::snapshot(); }, nullptr);
    pc::script::keys({KEY_ESC});
    instructions_window();
    EXPECT_EQ(snapshot(), before);
  }
  // Reads characters from the picture taken while the window was open; the screen itself is
  // already restored by then. The low byte of a cell is the character, the high byte its colour.
  static std::string shot_text(int row, int col, int len) {
    std::string s;
    for (int c = col; c < col + len; ++c) s += static_cast<char>(shot_[row * 80 + c] & 0xFF);
    return s;
  }
  static std::string lines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "text line " + std::to_string(i) + "\r\n";
    return s;
  }
  std::string root_;
  std::vector<uint16_t> before;
  static std::vector<uint16_t> shot_;
};
std::vector<uint16_t> InstructionsTest::shot_;

TEST_F(InstructionsTest, WindowAndShortFile) {
  // Any non-null value will do: the check after the call shows that the window clears it.
  g_tui.helpText = "help";
  write_file(lines(3));
  // Three lines fit on one page, so none of these keys may move the text.
  open({KEY_DOWN, KEY_PGDN, KEY_END});
  EXPECT_EQ(g_tui.helpText, nullptr);
  EXPECT_EQ(shot_[0], 0x1FDA);
  EXPECT_EQ(shot_[24 * 80 + 79], 0x1FD9);
  EXPECT_NE(shot_text(0, 0, 80).find(" Инструкция оператору "_cp), std::string::npos);
  EXPECT_EQ(shot_text(24, 80 - 16 - 1, 16), "   <Esc - выход>"_cp);  // no arrows either way
  EXPECT_EQ(shot_text(1, 1, 12), "text line 0 ");                    // CR shown as a blank
  EXPECT_EQ(shot_[1 * 80 + 1] >> 8, 0x1F);
  EXPECT_EQ(shot_text(3, 1, 11), "text line 2");
  EXPECT_EQ(shot_text(4, 1, 11), std::string(11, ' '));
}

TEST_F(InstructionsTest, PartialLastLineCtrlZAndLongLines) {
  const std::string longLine(100, 'L');
  // The length 11 is needed because a plain C string would end at the NUL. Both NUL and CR appear
  // as blanks.
  write_file("first\n" + longLine + "\n" + std::string("nul\0cr\rend\n", 11) + "no final LF");
  open({});
  EXPECT_EQ(shot_text(1, 1, 6), "first ");
  // The 100 characters are cut at 78, the screen width less the two frame columns.
  EXPECT_EQ(shot_text(2, 1, 78), std::string(78, 'L'));
  EXPECT_EQ(shot_text(3, 1, 10), "nul cr end");
  EXPECT_EQ(shot_text(4, 1, 11), std::string(11, ' '));  // after the last LF: not shown

  std::string withZ = "one\ntwo\n";
  withZ += '\x1A';
  withZ += "three\n";
  write_file(withZ);
  open({});
  EXPECT_EQ(shot_text(2, 1, 3), "two");
  // Ctrl-Z ends the text, so the line after it isn't shown.
  EXPECT_EQ(shot_text(3, 1, 5), "     ");
}

TEST_F(InstructionsTest, ReopensAtTheLineLeft) {
  write_file(lines(100));
  open({KEY_PGDN, KEY_PGDN, KEY_DOWN, KEY_DOWN});  // 22 + 22 + 2
  // The window has 23 text rows and a page moves 22. The top line is kept in g_tui, which is how
  // the next call finds its place.
  EXPECT_EQ(g_tui.instructionsTop, 46);
  open({});
  EXPECT_EQ(shot_text(1, 1, 13), "text line 46 ");
  EXPECT_EQ(shot_text(24, 80 - 16, 2), "\x18\x19");
  write_file(lines(30));  // shorter now: the last page
  open({});
  EXPECT_EQ(shot_text(1, 1, 12), "text line 7 ");
  // 30 lines less 23 rows gives 7, and the corrected position replaces the stored 46.
  EXPECT_EQ(g_tui.instructionsTop, 7);
}

TEST_F(InstructionsTest, ClickOnTheFrameCloses) {
  write_file(lines(100));
  pc::script::click(20, 30);  // lower half: page down
  pc::script::wait_ms(5);
  pc::script::click(0, 30);  // frame
  pc::script::wait_ms(5);
  instructions_window();
  EXPECT_EQ(snapshot(), before);
  // The first click moved one page down before the second closed the window, and that position is
  // remembered as after Esc.
  EXPECT_EQ(g_tui.instructionsTop, 22);
  mouse_control(MOUSE_FORGET_CLICK);
}

TEST_F(InstructionsTest, MissingFileOpensAndCloses) {
  // No file was written and no key is queued, so the call has to come back by itself and leave the
  // screen as it was.
  instructions_window();
  EXPECT_EQ(snapshot(), before);
}

}  // namespace
