// Message boxes: geometry, texts, keys, clicks and the silent mode.
#include <string>

#include "pc/cp866.h"
#include "tests/textui/textui_fixture.h"
#include "textui/input.h"
#include "textui/msg_box.h"

namespace {

// Fills the screen with a pattern and remembers it. The tests run boxes with input queued
// beforehand and compare the screen afterwards, so any cell a box fails to restore shows up as a
// difference.
class MsgBoxTest : public TextUiTest {
 protected:
  void SetUp() override {
    TextUiTest::SetUp();
    mouse_control(MOUSE_INIT);
    fill_pattern();
    before = snapshot();
  }
  std::vector<uint16_t> before;
};

TEST_F(MsgBoxTest, ShortTextGivesTheSmallestBox) {
  // Looks at the box while it waits, then presses Enter.
  static std::vector<uint16_t> seen;
  // Queued ahead of Enter, so the picture is taken while msg_box is still waiting for input.
  pc::script::call([](void*) { seen = snapshot(); }, nullptr);
  pc::script::keys({KEY_ENTER});
  EXPECT_EQ(msg_box(MSG_CONTINUE_CANCEL, "%s", "0123456789"), MSG_ANSWER_LEFT);
  auto cell = [&](int r, int c) { return seen[r * 80 + c]; };
  // Box 38 x 6 at (9, 21) with a double frame; the outer blank border one cell around it.
  EXPECT_EQ(cell(9, 21), 0x5FC9);
  EXPECT_EQ(cell(9, 58), 0x5FBB);
  EXPECT_EQ(cell(14, 21), 0x5FC8);
  EXPECT_EQ(cell(14, 58), 0x5FBC);
  EXPECT_EQ(cell(8, 20), 0x5F20);
  EXPECT_EQ(cell(15, 59), 0x5F20);
  // Just beyond the blank border the pattern must be untouched, which fixes the border at one
  // cell.
  EXPECT_EQ(cell(7, 20), before[7 * 80 + 20]);
  EXPECT_EQ(cell(8, 19), before[8 * 80 + 19]);
  std::string title, text, buttons;
  for (int c = 21; c <= 58; ++c) title += static_cast<char>(cell(9, c) & 0xFF);
  EXPECT_NE(title.find(" ОШИБКА "_cp), std::string::npos);
  // The title is 8 characters long, so it starts 15 cells into the box.
  EXPECT_EQ(title.find(" ОШИБКА "_cp), (38 - 8 + 1) / 2u);
  for (int c = 23; c < 33; ++c) text += static_cast<char>(cell(11, c) & 0xFF);
  EXPECT_EQ(text, "0123456789");
  EXPECT_EQ(cell(11, 23) >> 8, 0x5E);
  for (int c = 28; c < 40; ++c) buttons += static_cast<char>(cell(13, c) & 0xFF);
  EXPECT_EQ(buttons, " ПРОДОЛЖИТЬ "_cp);
  // The left button is selected at the start and has its own colour; the other keeps the colour of
  // the box.
  EXPECT_EQ(cell(13, 28) >> 8, 0x1F);
  EXPECT_EQ(cell(13, 42) >> 8, 0x5F);
  EXPECT_EQ(pc::script::bell_count(), 1);
  EXPECT_EQ(snapshot(), before);
  EXPECT_FALSE(pc::script::cursor_visible());
}

TEST_F(MsgBoxTest, LongTextIsCutAndBreaksGrowTheBox) {
  static std::vector<uint16_t> seen;
  pc::script::call([](void*) { seen = snapshot(); }, nullptr);
  pc::script::keys({KEY_ESC});
  const std::string eighty(80, 'x');
  // The first line is wider than the screen, and the two line breaks add two rows to the smallest
  // box: 6 + 2 = 8, rows 9..16.
  EXPECT_EQ(msg_box(MSG_WARNING | MSG_RETRY_CANCEL, "%s\n2\n3", eighty.c_str()), MSG_ANSWER_ESC);
  auto cell = [&](int r, int c) { return seen[r * 80 + c]; };
  // 78 wide at column 1, 8 high; the outer window starts at column 0.
  EXPECT_EQ(cell(9, 1) & 0xFF, 0xC9);
  EXPECT_EQ(cell(9, 78) & 0xFF, 0xBB);
  EXPECT_EQ(cell(16, 1) & 0xFF, 0xC8);
  EXPECT_EQ(cell(11, 77) & 0xFF, 'x');
  // The text runs right up to the frame, and the frame itself is not overwritten.
  EXPECT_EQ(cell(11, 78) & 0xFF, 0xBA);
  EXPECT_EQ(cell(12, 3) & 0xFF, '2');
  EXPECT_EQ(cell(13, 3) & 0xFF, '3');
  std::string title;
  for (int c = 1; c <= 78; ++c) title += static_cast<char>(cell(9, c) & 0xFF);
  EXPECT_NE(title.find(" Внимание ! "_cp), std::string::npos);
  std::string left;
  for (int c = 8; c < 19; ++c) left += static_cast<char>(cell(15, c) & 0xFF);
  EXPECT_EQ(left, " ПОВТОРИТЬ "_cp);
  EXPECT_EQ(snapshot(), before);
}

// Arrows and a first click only move the selection; Enter or a click on the selected button
// answers. The letters answer at once, in either case and whatever is selected: Right followed by
// 'R' still gives the left answer. In the last case Enter picks Cancel, because the stray clicks
// left the selection there.
TEST_F(MsgBoxTest, KeysAndClicks) {
  struct Case {
    std::vector<uint16_t> keys;
    std::vector<std::pair<int, int>> clicks;  // given before the keys
    int result;
  } cases[] = {
      {{KEY_ENTER}, {}, MSG_ANSWER_LEFT},
      {{KEY_RIGHT, KEY_ENTER}, {}, MSG_ANSWER_CANCEL},
      {{KEY_RIGHT, KEY_LEFT, KEY_ENTER}, {}, MSG_ANSWER_LEFT},
      {{KEY_ESC}, {}, MSG_ANSWER_ESC},
      {{'r'}, {}, MSG_ANSWER_LEFT},
      {{KEY_RIGHT, 'R'}, {}, MSG_ANSWER_LEFT},
      {{'c'}, {}, MSG_ANSWER_CANCEL},
      {{'C'}, {}, MSG_ANSWER_CANCEL},
      {{'x', KEY_DOWN, KEY_ENTER}, {}, MSG_ANSWER_LEFT},
      {{}, {{13, 42}, {13, 42}}, MSG_ANSWER_CANCEL},  // first click selects, second chooses
      {{}, {{13, 30}}, MSG_ANSWER_LEFT},              // the selected button
      {{}, {{13, 42}, {13, 30}, {13, 30}}, MSG_ANSWER_LEFT},
      {{KEY_ENTER}, {{13, 42}, {2, 2}, {9, 30}}, MSG_ANSWER_CANCEL},  // clicks off the buttons do nothing
  };
  for (const Case& k : cases) {
    for (auto [r, c] : k.clicks) {
      pc::script::click(r, c);
      pc::script::wait_ms(5);  // one click per poll
    }
    for (uint16_t key : k.keys) pc::script::keys({key});
    EXPECT_EQ(msg_box(MSG_CONTINUE_CANCEL, "text"), k.result);
    // Checked after each case, since the next box is drawn over the same pattern.
    EXPECT_EQ(snapshot(), before);
  }
}

TEST_F(MsgBoxTest, QuietForAScopeAndBackToTheModeFound) {
  // Run from both modes, because a guard has to put back the mode it found and not simply turn the
  // boxes on. For the same reason the end of the nested guard must leave the outer scope quiet.
  for (uint16_t found : {MSG_BOXES_SHOWN, MSG_BOXES_QUIET}) {
    msg_box_set_mode(found);
    {
      QuietMsgBoxes quiet;
      { QuietMsgBoxes nested; }
      ASSERT_EQ(msg_box_mode(), MSG_BOXES_QUIET);  // else the box below would wait for a key
      // No input is queued: a quiet box gives the left answer without drawing, ringing the bell or
      // waiting.
      EXPECT_EQ(msg_box(MSG_RETRY_CANCEL, "text"), MSG_ANSWER_LEFT);
    }
    EXPECT_EQ(msg_box_mode(), found);
  }
  EXPECT_EQ(pc::script::bell_count(), 0);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(MsgBoxTest, SuppressedBoxAnswersZeroSilently) {
  msg_box_set_mode(MSG_BOXES_QUIET);
  // Same answer when the mode is set directly, without a guard, and the text has an argument to
  // format.
  EXPECT_EQ(msg_box(MSG_RETRY_CANCEL, "disk %c:", 'A'), MSG_ANSWER_LEFT);
  EXPECT_EQ(pc::script::bell_count(), 0);
  EXPECT_EQ(snapshot(), before);
}

}  // namespace
