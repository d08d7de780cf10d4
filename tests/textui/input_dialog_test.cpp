// The input dialog: width rules, colours, results and clicks.
#include <cstring>
#include <string>

#include "pc/cp866.h"
#include "tests/textui/textui_fixture.h"
#include "textui/input.h"
#include "textui/input_dialog.h"

namespace {

class InputDialogTest : public TextUiTest {
 protected:
  void SetUp() override {
    TextUiTest::SetUp();
    mouse_control(MOUSE_INIT);
    fill_pattern();
    before = snapshot();
  }
  std::vector<uint16_t> before;
};

std::vector<uint16_t> g_seen;
void record(void*) { g_seen = TextUiTest::snapshot(); }

// The outer columns of the dialog on row 11: where the grey frame starts and ends.
std::pair<int, int> dialog_columns() {
  int first = -1, last = -1;
  for (int c = 0; c < 80; ++c)
    if ((g_seen[12 * 80 + c] >> 8) == 0x70 || (g_seen[12 * 80 + c] >> 8) == 0x7F) {
      if (first < 0) first = c;
      last = c;
    }
  return {first, last};
}

TEST_F(InputDialogTest, WidthRules) {
  const std::string title60(60, 't');
  struct Case {
    const char* title;
    int size;
    int width;
  } cases[] = {
      {" T ", 20, 33},            // at least 33
      {" T ", 40, 40},            // the buffer size
      {" T ", 70, 53},            // at most two thirds of the screen
      {title60.c_str(), 10, 64},  // a long title: its length + 4, up to the screen width
  };
  for (const Case& k : cases) {
    char buf[80] = "ab";
    pc::script::wait_ms(1);
    pc::script::call(record, nullptr);
    pc::script::keys({KEY_ENTER});
    EXPECT_EQ(input_dialog(buf, k.size, buf, k.title), 2);
    const auto [first, last] = dialog_columns();
    EXPECT_EQ(last - first + 1, k.width) << k.size;
    EXPECT_EQ(first, (80 - k.width) / 2) << k.size;
    EXPECT_EQ(g_seen[11 * 80 + first] & 0xFF, 0xD5);  // top-left corner on row 11
    EXPECT_EQ(snapshot(), before);
  }
}

TEST_F(InputDialogTest, ColoursAndTexts) {
  char buf[20] = "12";
  pc::script::wait_ms(1);
  pc::script::call(record, nullptr);
  pc::script::keys({KEY_ENTER});
  EXPECT_EQ(input_dialog(buf, 20, buf, " Дата "_cp), 2);
  // 33 wide at column 23, rows 11..13.
  auto cell = [](int r, int c) { return g_seen[r * 80 + c]; };
  std::string title, footer;
  for (int c = 23; c < 56; ++c) title += static_cast<char>(cell(11, c) & 0xFF);
  EXPECT_EQ(title.find(" Дата "_cp), (33u - 6 + 1) / 2);
  EXPECT_EQ(cell(11, 23 + 14) >> 8, 0x71);
  for (int c = 23; c < 56; ++c) footer += static_cast<char>(cell(13, c) & 0xFF);
  EXPECT_NE(footer.find("<Enter - ввод, Esc - выход>"_cp), std::string::npos);
  EXPECT_EQ(cell(13, 23 + 5) >> 8, 0x78);  // right-aligned: 33 - 27 - 1
  EXPECT_EQ(cell(13, 23 + 4) >> 8, 0x70);
  EXPECT_EQ(cell(12, 25), 0x7F31);  // the initial text, bright white on grey
  EXPECT_EQ(cell(12, 26), 0x7F32);
}

TEST_F(InputDialogTest, Results) {
  struct Case {
    std::vector<uint16_t> keys;
    std::vector<std::pair<int, int>> clicks;
    int result;
    const char* text;
  } cases[] = {
      {{'9', '8', '7', KEY_ENTER}, {}, 3, "987"},   {{KEY_ESC}, {}, -1, "12"}, {{KEY_END, '3', KEY_ESC}, {}, -1, "123"},
      {{KEY_ENTER}, {{11, 30}, {12, 40}}, 2, "12"},  // clicks on the frame and the row: swallowed
      {{}, {{2, 2}}, RESULT_CLICK_OUTSIDE, "12"},
  };
  for (const Case& k : cases) {
    char buf[20] = "12";
    for (auto [r, c] : k.clicks) {
      pc::script::click(r, c);
      pc::script::wait_ms(5);
    }
    for (uint16_t key : k.keys) pc::script::keys({key});
    EXPECT_EQ(input_dialog(buf, 20, buf, " T "), k.result);
    EXPECT_STREQ(buf, k.text);
    EXPECT_EQ(snapshot(), before);
    mouse_control(MOUSE_FORGET_CLICK);
  }
}

}  // namespace
