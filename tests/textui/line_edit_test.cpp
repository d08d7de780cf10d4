// The line editor: initial text, editing keys, full buffers, exit lists, scrolling and clicks.
#include <cstring>
#include <string>
#include <vector>

#include "tests/textui/textui_fixture.h"
#include "textui/input.h"
#include "textui/line_edit.h"

namespace {

// Window at (5, 0), 5 x 60, framed: inner origin (6, 1). The field is row 1, columns 2..12,
// so on the screen row 7, columns 3..13.
class LineEditTest : public TextUiTest {
 protected:
  // Opens a grey framed window for the editor on a fresh screen with the mouse on. Attribute 70h
  // has no foreground bits, which the colour test depends on.
  void SetUp() override {
    TextUiTest::SetUp();
    mouse_control(MOUSE_INIT);
    ASSERT_EQ(win_init(&w, {.wantSave = true,
                            .height = 5,
                            .width = 60,
                            .attr = 0x70,
                            .frameStyle = FRAME_SINGLE_SIDES,
                            .frameAttr = 0x7F}),
              0);
    win_open(&w, 5, 0);
  }
  void TearDown() override {
    win_close(&w);
    TextUiTest::TearDown();
  }
  // Runs line_edit on the fixture's field with buf as both the initial text and the result. Enter
  // returns the text length, a character from exitChars returns -1 minus its index, and a scan
  // code from exitScans returns -256 minus its index. So Left with the list 48h, 4Bh gives -257.
  int edit(int size, const char* exitChars = "\x1B", const char* exitScans = nullptr, bool withInitial = true) {
    return line_edit(&w, 1, 2, 12, buf, size, 0x0D, 0x0F, withInitial ? buf : nullptr, exitChars, exitScans,
                     EDIT_ATTR_AUTO);
  }
  // Throws away the keys an edit left unread, so that they can't leak into the next case.
  static void drain() {
    while (kbd_peek()) kbd_read();
  }
  // The whole field as shown on the screen, 11 characters.
  std::string field() { return bytes(7, 3, 11); }
  TextWindow w;
  char buf[64] = {};
};

// The first key decides about the initial text: a typed character replaces it ('7' turns "1234"
// into "7"), while a cursor key keeps it for editing. PgUp brings the initial text back in that
// same state, so a 'z' typed after it replaces everything again. The size counts the terminating
// zero, so "1234" already fills a buffer of 5.
TEST_F(LineEditTest, EditingKeys) {
  struct Case {
    const char* initial;
    int size;
    std::vector<uint16_t> keys;
    // Cursor keys listed here end the edit only when they can't move: with "ab" and Right, Left,
    // Left, the first Left returns to the start and the second one leaves. Typing the last
    // character that fits acts like Right at the end, so 'c' in a buffer of 4 ends the edit if 4Dh
    // is listed.
    const char* exitScans;
    int result;
    const char* text;
  } cases[] = {
      {"1234", 8, {'7', KEY_ENTER}, nullptr, 1, "7"},
      {"1234", 8, {KEY_RIGHT, 'x', KEY_ENTER}, nullptr, 5, "1x234"},
      {"1234", 8, {KEY_END, 'x', KEY_ENTER}, nullptr, 5, "1234x"},
      {"1234", 8, {0x4737, KEY_ENTER}, nullptr, 5, "71234"},  // keypad 7 keeps the text
      {"1234", 8, {KEY_BACKSPACE, KEY_ENTER}, nullptr, 4, "1234"},
      {"1234", 8, {KEY_END, KEY_BACKSPACE, KEY_BACKSPACE, KEY_ENTER}, nullptr, 2, "12"},
      {"1234", 8, {KEY_RIGHT, KEY_DEL, KEY_ENTER}, nullptr, 3, "134"},
      {"12", 8, {KEY_END, KEY_DEL, KEY_ENTER}, nullptr, 2, "12"},
      {"1234", 8, {KEY_END, KEY_HOME, 'x', KEY_ENTER}, nullptr, 5, "x1234"},
      {"1234", 5, {KEY_END, 'x', KEY_ENTER}, nullptr, 4, "1234"},  // full: nothing typed
      {"1234", 8, {'x', 'y', KEY_PGUP, KEY_ENTER}, nullptr, 4, "1234"},
      {"1234", 8, {'x', 'y', KEY_PGUP, 'z', KEY_ENTER}, nullptr, 1, "z"},
      {"", 8, {KEY_TAB, 'a', KEY_ENTER}, nullptr, 1, "a"},
      {"", 8, {KEY_LEFT, 'a', KEY_ENTER}, nullptr, 1, "a"},
      {"", 8, {KEY_LEFT}, "\x48\x4B", -257, ""},
      {"ab", 8, {KEY_RIGHT, KEY_LEFT, KEY_LEFT}, "\x4B", -256, "ab"},
      {"", 8, {KEY_PGDN, KEY_F2, 'a', KEY_UP}, "\x48", -256, "a"},
      {"", 4, {'a', 'b', 'c'}, "\x50\x4D", -257, "abc"},  // Right at the end of a full buffer
      {"", 4, {'a', 'b', 'c'}, nullptr, -1, "abc"},       // unlisted: stays, Esc ends
      {"ab", 8, {KEY_INS}, "\x52", -256, "ab"},
      {"",
       40,
       {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', KEY_ENTER},
       nullptr,
       15,
       "abcdefghijklmno"},
      {"abcdefghijklmnopqrst", 40, {KEY_END, KEY_LEFT, KEY_BACKSPACE, KEY_ENTER}, nullptr, 19, "abcdefghijklmnopqrt"},
  };
  for (const Case& k : cases) {
    // The mode lives in g_tui and outlasts a call, so each case starts by setting insert mode.
    g_tui.edit.overwriteMode = 0;
    strcpy(buf, k.initial);
    for (uint16_t key : k.keys) pc::script::keys({key});
    // An edit that misses its expected end then returns -1 instead of waiting for keys forever.
    pc::script::keys({KEY_ESC});  // ends an edit that should have ended already
    EXPECT_EQ(edit(k.size, "\x1B", k.exitScans), k.result) << k.initial << "/" << k.keys.size();
    EXPECT_STREQ(buf, k.text) << k.initial << "/" << k.keys.size();
    // Holds for the Ins case too: a listed Ins leaves the editor and doesn't toggle the mode.
    EXPECT_EQ(g_tui.edit.overwriteMode, 0);
    drain();
  }
}

TEST_F(LineEditTest, OverwriteModeToggledByInsAndKept) {
  strcpy(buf, "1234");
  // Ins counts as an editing key, so 'x' replaces only the '1'. Right skips the '2', 'y' replaces
  // the '3', and 'z' is appended at the end, which makes "x2y4z".
  pc::script::keys({KEY_INS, 'x', KEY_RIGHT, 'y', KEY_END, 'z', KEY_ENTER});
  EXPECT_EQ(edit(8), 5);
  EXPECT_STREQ(buf, "x2y4z");
  EXPECT_EQ(g_tui.edit.overwriteMode, 1);
  EXPECT_TRUE(pc::script::cursor_visible());
  strcpy(buf, "1234");  // full in overwrite mode: existing characters can still be replaced
  pc::script::keys({KEY_RIGHT, 'a', 'b', 'c'});
  // Overwrite mode is still on from the first edit. 'a', 'b', 'c' replace "234", and the last one,
  // at the end of a full buffer, leaves through the listed Right.
  EXPECT_EQ(edit(5, "\x1B", "\x4D"), -256);
  EXPECT_STREQ(buf, "1abc");
}

TEST_F(LineEditTest, NullInitialStartsEmpty) {
  strcpy(buf, "junk");
  pc::script::keys({KEY_ENTER});
  // The old content of buf must not show up as text: Enter at once gives length 0 and an empty
  // string.
  EXPECT_EQ(edit(8, "\x1B", nullptr, false), 0);
  EXPECT_STREQ(buf, "");
}

std::vector<std::string> g_seen;
// Called by the script between two keys, while line_edit is still running, so it sees the field in
// the middle of an edit.
void record_field(void*) { g_seen.push_back(TextUiTest::bytes(7, 3, 11)); }

TEST_F(LineEditTest, InitialTextColourUntilTheFirstKey) {
  strcpy(buf, "1234");
  // Static, because the script takes plain function pointers and a lambda that captures a local
  // can't become one.
  static uint8_t attrs[3];
  pc::script::call([](void*) { attrs[0] = TextUiTest::at(7, 3); }, nullptr);
  pc::script::keys({KEY_RIGHT});
  // Gives the editor time to handle the key and redraw before the colour is sampled.
  pc::script::wait_ms(1);
  pc::script::call([](void*) { attrs[1] = TextUiTest::at(7, 3); }, nullptr);
  pc::script::keys({'x', KEY_PGUP});
  pc::script::wait_ms(1);
  pc::script::call([](void*) { attrs[2] = TextUiTest::at(7, 3); }, nullptr);
  pc::script::keys({KEY_ENTER});
  // 'x' is undone by PgUp, so the length is that of the initial "1234".
  EXPECT_EQ(edit(8), 4);
  EXPECT_EQ(attrs[0], 0x7F);  // 0Fh on the grey window: the window has no foreground bits
  EXPECT_EQ(attrs[1], 0x7F);  // the field's own attribute 0Fh, merged
  EXPECT_EQ(attrs[2], 0x7F);
  // A window with a foreground shows the initial text in 70h.
  TextWindow blue;
  ASSERT_EQ(win_init(&blue, {.wantSave = true,
                             .height = 3,
                             .width = 30,
                             .attr = 0x1F,
                             .frameStyle = FRAME_SINGLE_SIDES,
                             .frameAttr = 0x1F}),
            0);
  win_open(&blue, 15, 0);
  strcpy(buf, "ab");
  static uint8_t initialAttr;
  pc::script::call([](void*) { initialAttr = TextUiTest::at(16, 1); }, nullptr);
  pc::script::keys({KEY_ENTER});
  EXPECT_EQ(line_edit(&blue, 0, 0, 20, buf, 8, 0x0D, 0x1E, buf, nullptr, nullptr, EDIT_ATTR_AUTO), 2);
  EXPECT_EQ(initialAttr, 0x70);
  // Once the edit is over, the field is drawn in its own attribute 1Eh, no longer in the 70h of
  // the initial text.
  EXPECT_EQ(at(16, 1), 0x1E);
  win_close(&blue);
}

TEST_F(LineEditTest, ScrollMarks) {
  // The pictures are kept in a global shared with the next test, so each test empties it first.
  g_seen.clear();
  strcpy(buf, "");
  pc::script::type("abcdefghijklmno");
  pc::script::wait_ms(1);  // until the editor has taken every key
  pc::script::call(record_field, nullptr);
  pc::script::keys({KEY_HOME});
  pc::script::wait_ms(1);  // until the editor has taken every key
  pc::script::call(record_field, nullptr);
  pc::script::keys(
      {KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT});
  pc::script::wait_ms(1);  // until the editor has taken every key
  pc::script::call(record_field, nullptr);
  pc::script::keys({KEY_ENTER});
  EXPECT_EQ(edit(40), 15);
  ASSERT_EQ(g_seen.size(), 3u);
  // With a buffer longer than the field, the outer two columns are kept for the marks and eight
  // characters show between them. The cursor is at 15, so the text starts at index 15 - 8 = 7, the
  // 'h'. In the third picture the cursor is at 10 and the text starts at index 2, the 'c'.
  EXPECT_EQ(g_seen[0], "\x11hijklmno  ");
  EXPECT_EQ(g_seen[1], " abcdefgh \x10");
  EXPECT_EQ(g_seen[2],
            "\x11"
            "cdefghij \x10");
  EXPECT_EQ(field(), " abcdefgh  ");  // at the end: from the first byte, marks blank
}

TEST_F(LineEditTest, NoMarksWhenTheBufferFitsTheField) {
  g_seen.clear();
  strcpy(buf, "");
  pc::script::type("abcd");
  pc::script::wait_ms(1);  // until the editor has taken every key
  pc::script::call(record_field, nullptr);
  pc::script::keys({KEY_HOME});
  pc::script::wait_ms(1);  // until the editor has taken every key
  pc::script::call(record_field, nullptr);
  pc::script::keys({KEY_ENTER});
  // A buffer of 5 holds at most four characters, which fit in 11 columns. No mark columns are set
  // aside, so the text starts in the very first column.
  EXPECT_EQ(edit(5), 4);
  EXPECT_EQ(g_seen[0], "abcd       ");
  EXPECT_EQ(g_seen[1], "abcd       ");
}

// The field starts at screen column 3, so a click at (7, 5) puts the cursor at index 5 - 3 = 2 and
// 'x' lands between "12" and "34". Like a cursor key, the click keeps the initial text. A leading
// 01h in exitChars makes clicks inside the window harmless and isn't counted in the result: Esc
// still gives -1.
TEST_F(LineEditTest, Clicks) {
  struct Case {
    const char* exitChars;
    std::vector<std::pair<int, int>> clicks;
    std::vector<uint16_t> keys;
    int result;
    const char* text;
    bool stillPending;
  } cases[] = {
      {"\x1B", {{7, 5}}, {'x', KEY_ENTER}, 5, "12x34", false},         // on the field: cursor there
      {"\x1B", {{7, 12}}, {'x', KEY_ENTER}, 5, "1234x", false},        // beyond the text: End
      {"\x1B", {{6, 20}}, {}, RESULT_CLICK_OUTSIDE, "1234", true},     // in the window, off the field
      {"\x01\x1B", {{6, 20}, {5, 10}}, {KEY_ESC}, -1, "1234", false},  // swallowed, frame too
      {"\x01\x1B", {{20, 10}}, {}, RESULT_CLICK_OUTSIDE, "1234", true},
  };
  for (const Case& k : cases) {
    strcpy(buf, "1234");
    for (auto [r, c] : k.clicks) {
      pc::script::click(r, c);
      // Keeps the clicks apart, since releases found by one poll count as a single click.
      pc::script::wait_ms(5);
    }
    for (uint16_t key : k.keys) pc::script::keys({key});
    EXPECT_EQ(edit(8, k.exitChars), k.result) << k.clicks[0].first << "," << k.clicks[0].second;
    EXPECT_STREQ(buf, k.text);
    // A click that ends the edit stays pending so that the caller can still find out what it hit.
    // A click the editor used or swallowed is gone.
    EXPECT_EQ(g_tui.mouse.clickPending != 0, k.stillPending);
    mouse_control(MOUSE_FORGET_CLICK);
  }
}

TEST(LineEditWide, FieldWiderThan133IsNarrowed) {
  TextUiTest::start(25, 160);
  mouse_control(MOUSE_INIT);
  TextWindow wide;
  // One row without a frame, so screen columns and field columns are the same.
  ASSERT_EQ(win_init(&wide, {.height = 1, .width = 160, .attr = 0x07}), 0);
  win_open(&wide, 0, 0);
  char big[200] = {};
  struct Case {
    int col, result;
  } cases[] = {{133, 0}, {150, RESULT_CLICK_OUTSIDE}};  // the field ends at column 133
  for (const Case& k : cases) {
    pc::script::click(0, k.col);
    pc::script::wait_ms(5);
    pc::script::keys({KEY_ENTER});
    // Columns 0..180 are asked for. The click at 133 still lands on the field, and Enter then
    // returns length 0. The click at 150 is in the window but off the narrowed field, so it ends
    // the edit and leaves the Enter unread.
    EXPECT_EQ(line_edit(&wide, 0, 0, 180, big, 190, 0x0D, 0x07, nullptr, nullptr, nullptr, EDIT_ATTR_AUTO), k.result);
    mouse_control(MOUSE_FORGET_CLICK);
    while (kbd_peek()) kbd_read();
  }
}

}  // namespace
