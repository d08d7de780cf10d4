// The help window and its text viewer: size, footer, paging, sideways offset, scroll bar.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pc/cp866.h"
#include "tests/textui/textui_fixture.h"
#include "textui/help_source.h"
#include "textui/input.h"
#include "textui/help_window.h"

namespace {

std::string numbered_lines(int n, int width = 7) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    char line[128];
    snprintf(line, sizeof line, "line %02d", i);
    std::string l = line;
    while (static_cast<int>(l.size()) < width) l += '.';
    s += l + "\n";
  }
  return s;
}

std::vector<std::vector<uint16_t>> g_shots;
void shoot(void*) { g_shots.push_back(TextUiTest::snapshot()); }

class HelpWindowTest : public TextUiTest {
 protected:
  void SetUp() override {
    TextUiTest::SetUp();
    mouse_control(MOUSE_INIT);
    fill_pattern();
    before = snapshot();
    g_shots.clear();
  }
  // Runs the help on text; a snapshot is taken after each group of keys.
  void run(const std::string& text, const std::vector<std::vector<uint16_t>>& groups) {
    helpText = text;
    g_tui.helpText = helpText.c_str();
    for (const auto& keys : groups) {
      for (uint16_t k : keys) pc::script::keys({k});
      pc::script::wait_ms(1);
      pc::script::call(shoot, nullptr);
    }
    pc::script::keys({KEY_ESC});
    help_window();
    EXPECT_EQ(snapshot(), before);
  }
  static std::string text_at(const std::vector<uint16_t>& shot, int row, int col, int len) {
    std::string s;
    for (int c = col; c < col + len; ++c) s += static_cast<char>(shot[row * 80 + c] & 0xFF);
    return s;
  }
  std::vector<uint16_t> before;
  std::string helpText;
};

TEST_F(HelpWindowTest, ShortTextGetsTheSmallWindow) {
  run("one\ntwo\nthree\nfour\nfive\n", {{}, {KEY_PGDN, KEY_DOWN}});
  ASSERT_EQ(g_shots.size(), 2u);
  const auto& s = g_shots[0];
  // 50 x 8 at (8, 15).
  EXPECT_EQ(s[8 * 80 + 15], 0x20D5);
  EXPECT_EQ(s[8 * 80 + 64], 0x20B8);
  EXPECT_EQ(s[15 * 80 + 15], 0x20D4);
  EXPECT_EQ(s[15 * 80 + 64], 0x20BE);
  EXPECT_EQ(s[7 * 80 + 15], before[7 * 80 + 15]);
  EXPECT_EQ(text_at(s, 8, 15, 50).find(" СПРАВКА "_cp), (50u - 9 + 1) / 2);
  const std::string footer = "< Enter, Esc - возврат >"_cp;
  EXPECT_EQ(text_at(s, 15, 15, 50).find(footer), 50u - footer.size() - 1);
  EXPECT_EQ(text_at(s, 9, 17, 5), "one  ");
  EXPECT_EQ(s[9 * 80 + 17] >> 8, 0x2F);
  EXPECT_EQ(text_at(s, 13, 17, 4), "five");
  for (int r = 9; r < 15; ++r) EXPECT_EQ(s[r * 80 + 64] & 0xFF, 0xB3) << r;  // no scroll bar
  EXPECT_EQ(g_shots[1], g_shots[0]);                                         // PgDn and Down do nothing
  EXPECT_EQ(g_tui.helpTitle, std::string(" СПРАВКА "_cp));
}

TEST_F(HelpWindowTest, LongTextScrolls) {
  struct Case {
    std::vector<uint16_t> keys;
    int top;
  } cases[] = {
      {{}, 0},
      {{KEY_DOWN}, 1},
      {{KEY_PGDN}, 21},
      {{KEY_PGDN, KEY_PGDN}, 21},
      {{KEY_PGDN, KEY_DOWN}, 21},
      {{KEY_PGDN, KEY_UP}, 20},
      {{KEY_PGDN, KEY_PGUP}, 0},
      {{KEY_END}, 19},
      {{KEY_CTRL_PGDN}, 19},
      {{KEY_END, KEY_UP}, 18},
      {{KEY_END, KEY_PGUP}, 0},
      {{KEY_END, KEY_HOME}, 0},
      {{KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_PGUP}, 0},
      {{KEY_DOWN, KEY_UP, KEY_UP}, 0},
      {{0x5133}, 21},  // keypad 3 with NumLock: PgDn
      {{'x', KEY_F2}, 0},
  };
  const std::string text = numbered_lines(40);
  for (const Case& k : cases) {
    g_shots.clear();
    run(text, {k.keys});
    char expect[16];
    snprintf(expect, sizeof expect, "line %02d", k.top);
    EXPECT_EQ(text_at(g_shots[0], 2, 17, 7), expect) << k.keys.size();
  }
}

TEST_F(HelpWindowTest, LongTextWindowFooterAndScrollBar) {
  run(numbered_lines(40), {{}, {KEY_END}});
  const auto& s = g_shots[0];
  // Height 23 from row 1; the full footer.
  EXPECT_EQ(s[1 * 80 + 15] & 0xFF, 0xD5);
  EXPECT_EQ(s[23 * 80 + 15] & 0xFF, 0xD4);
  const std::string footer = " \x1B,\x18,\x19,\x1A,PgUp,PgDn < Enter, Esc - возврат >"_cp;
  EXPECT_EQ(text_at(s, 23, 15, 50).find(footer), 50u - footer.size() - 1);
  // The bar fills the right frame from the top corner down to the page's bottom line.
  auto bar_rows = [](const std::vector<uint16_t>& shot) {
    int n = 0;
    for (int r = 1; r <= 22; ++r) n += (shot[r * 80 + 64] & 0xFF) == 0xB1;
    return n;
  };
  EXPECT_EQ(bar_rows(s), 1 + 20 * 168 / 320);  // line 20 ends at byte 167 of 320
  EXPECT_EQ(s[1 * 80 + 64] & 0xFF, 0xB1);
  const auto& end = g_shots[1];
  EXPECT_EQ(bar_rows(end), 21);
  EXPECT_EQ(end[22 * 80 + 64] & 0xFF, 0xB3);
  EXPECT_EQ(end[23 * 80 + 64] & 0xFF, 0xBE);
  EXPECT_EQ(text_at(end, 2, 17, 7), "line 19");
  EXPECT_EQ(text_at(end, 22, 17, 7), "line 39");
}

TEST_F(HelpWindowTest, SidewaysOffsetAndTheMoreMark) {
  std::string text = numbered_lines(3);
  text += std::string(100, 'w') + "\r\n" + std::string(77, 'e') + "\r\r\n";
  std::vector<uint16_t> twelve(12, KEY_RIGHT);
  run(text, {{}, twelve, {KEY_CTRL_LEFT}, {KEY_CTRL_RIGHT, KEY_CTRL_RIGHT, KEY_LEFT}});
  // The widest line makes the window 80 x 8 at (8, 0): text from column 2, 77 wide, to 78.
  const auto& s = g_shots[0];
  EXPECT_EQ(s[12 * 80 + 78], 0x2310);        // a longer line: the mark in 2Fh ^ 0Ch
  EXPECT_EQ(s[13 * 80 + 78], 0x2F00 | 'e');  // only its ending lies beyond the edge
  EXPECT_EQ(text_at(s, 8, 1, 4), "\xCD\xCD\xCD\xCD");
  EXPECT_EQ(text_at(g_shots[1], 8, 1, 4), "+012");
  EXPECT_EQ(text_at(g_shots[1], 9, 2, 7), "       ");  // "line 00" from its 13th byte
  EXPECT_EQ(text_at(g_shots[1], 12, 2, 5), "wwwww");
  EXPECT_EQ(g_shots[1][12 * 80 + 78], 0x2310);
  EXPECT_EQ(text_at(g_shots[1], 13, 2, 66), std::string(65, 'e') + " ");
  EXPECT_EQ(text_at(g_shots[2], 8, 1, 4), "\xCD\xCD\xCD\xCD");
  EXPECT_EQ(text_at(g_shots[2], 9, 2, 7), "line 00");
  EXPECT_EQ(text_at(g_shots[3], 8, 1, 4), "+059");
}

TEST_F(HelpWindowTest, OffsetStopsAt999) {
  std::vector<uint16_t> keys(34, KEY_CTRL_RIGHT);
  keys.push_back(KEY_RIGHT);
  run("a\n", {keys});
  EXPECT_EQ(text_at(g_shots[0], 10, 16, 4), "+999");  // 50 x 4 at (10, 15)
}

TEST_F(HelpWindowTest, ClicksPageAndClose) {
  helpText = numbered_lines(40);
  g_tui.helpText = helpText.c_str();
  pc::script::click(20, 30);  // lower half of the text: page down
  pc::script::wait_ms(5);
  pc::script::call(shoot, nullptr);
  pc::script::click(3, 30);  // upper half: page up
  pc::script::wait_ms(5);
  pc::script::call(shoot, nullptr);
  pc::script::click(23, 40);  // the frame: closes
  pc::script::wait_ms(5);
  help_window();
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(g_tui.mouse.clickPending, 0);
  ASSERT_EQ(g_shots.size(), 2u);
  EXPECT_EQ(text_at(g_shots[0], 2, 17, 7), "line 21");
  EXPECT_EQ(text_at(g_shots[1], 2, 17, 7), "line 00");
}

TEST_F(HelpWindowTest, F1OpensThroughTheHookAndClosesIt) {
  helpText = "help\n";
  g_tui.helpText = helpText.c_str();
  g_tui.kbd.helpHook = help_window;
  pc::script::keys({KEY_F1});
  pc::script::wait_ms(1);
  pc::script::call(shoot, nullptr);
  pc::script::keys({KEY_F1, 'x'});
  EXPECT_EQ(kbd_read(), 'x');
  EXPECT_EQ(snapshot(), before);
  ASSERT_EQ(g_shots.size(), 1u);
  EXPECT_EQ(text_at(g_shots[0], 11, 17, 4), "help");  // 50 x 4 at (10, 15)
  EXPECT_EQ(g_tui.helpOpen, 0);
  g_tui.helpText = nullptr;  // no help page: F1 does nothing visible
  pc::script::keys({KEY_F1, 'y'});
  EXPECT_EQ(kbd_read(), 'y');
  EXPECT_EQ(snapshot(), before);
}

TEST(HelpSource, LinesAndPositions) {
  textui_reset();
  const char* text = "ab\ncd\r\nlast";
  help_source_set(text, 10);
  const char* line = nullptr;
  int pos = -5;
  EXPECT_EQ(help_source(&line, LINE_FIRST, 0, &pos), 2);
  EXPECT_EQ(line, text);
  EXPECT_EQ(pos, 9 * 3 / 11);
  EXPECT_EQ(help_source(&line, LINE_CURRENT, 1, &pos), 3);  // the CR is the line's, the LF is not
  EXPECT_EQ(line, text + 3);
  EXPECT_EQ(pos, 9 * 7 / 11);
  EXPECT_EQ(help_source(&line, LINE_LAST, 0, &pos), 4);
  EXPECT_EQ(pos, 9);
  EXPECT_EQ(help_source(&line, LINE_CURRENT, 1, &pos), LINE_PAST_END);  // past the last line
  EXPECT_EQ(pos, 10);
  EXPECT_EQ(line, text + 7);
  EXPECT_EQ(help_source(&line, LINE_CURRENT, -5, &pos), LINE_PAST_END);  // past the first: stands on it
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(help_source(&line, LINE_CURRENT, 0, &pos), 2);
  EXPECT_EQ(line, text);
  help_source_set("x\n\n", 10);  // a final LF ends the last line; the empty line is a line
  EXPECT_EQ(help_source(&line, LINE_LAST, 0, &pos), 0);
  EXPECT_EQ(pos, 9);
  EXPECT_EQ(help_source(&line, LINE_CURRENT, -1, &pos), 1);
  help_source_set("", 10);
  EXPECT_EQ(help_source(&line, LINE_FIRST, 0, &pos), 0);
  EXPECT_EQ(pos, 0);
}

}  // namespace
