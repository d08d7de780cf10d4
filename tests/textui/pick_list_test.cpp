// The pick list: start page, paging keys, arrows in the footer, clicks.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/textui/textui_fixture.h"
#include "textui/input.h"
#include "textui/pick_list.h"

namespace {

// A writable array, not a string literal: it travels as the list's void* context, and a const
// char* would not convert to that.
char g_itemPrefix[] = "item";

// Each run queues its keys, lets pick_list work until it returns, and then reads the rows,
// highlight and arrows that the list left on the screen.
class PickListTest : public FramedListTest {
 protected:
  // The keys are queued before the call, because pick_list does not come back until one of them
  // ends the list. A case must therefore finish with such a key, or the script runs out and
  // TearDown fails.
  int run(int count, int initial, std::vector<uint16_t> keys) {
    for (uint16_t k : keys) pc::script::keys({k});
    return pick_list(&w, &w, count, 0x0E, initial, numbered_text, g_itemPrefix, "\x1B", "\x84");
  }
  // The window opens at (2, 10) and its frame takes one cell, so inner row 0 starts at (3, 11).
  // Seven characters hold "item 07".
  std::string row_item(int row) { return bytes(3 + row, 11, 7); }
  // Both the first and the last inner column must carry 0x1E, so a highlight that covers only the
  // text does not count. No such row gives -1.
  int highlighted_row() {
    int found = -1;
    for (int r = 0; r < 5; ++r)
      if (at(3 + r, 11) == 0x1E && at(3 + r, 38) == 0x1E) found = found < 0 ? r : -2;
    return found;
  }
  // The two arrow cells of the footer (outer columns 22 and 23).
  std::string arrows() { return bytes(8, 32, 2); }
};

// Ten items on five rows put the last page at top 5. PgDn moves by four: from 0 it reaches 4, but
// from 2 the new top would be 6, so the list goes to its last page and last item, 9.
TEST_F(PickListTest, StartPageAndNavigation) {
  struct Case {
    int count, initial;
    std::vector<uint16_t> keys;
    // top + row is the highlighted item even when the result is negative: the case that starts at
    // 6 and returns -256 still shows 5 + 1.
    int result, top, row;
  } cases[] = {
      {10, 7, {KEY_ENTER}, 7, 5, 2},
      {10, 12, {KEY_ENTER}, 0, 0, 0},
      {10, 4, {KEY_ENTER}, 4, 4, 0},
      {10, 0, {KEY_PGDN, KEY_ENTER}, 4, 4, 0},
      {10, 2, {KEY_PGDN, KEY_ENTER}, 9, 5, 4},
      {10, 9, {KEY_PGUP, KEY_ENTER}, 5, 5, 0},
      {10, 7, {KEY_PGUP, KEY_ENTER}, 3, 3, 0},
      {10, 2, {KEY_PGUP, KEY_ENTER}, 0, 0, 0},
      {10, 9, {KEY_DOWN, KEY_ENTER}, 9, 5, 4},
      {10, 0, {KEY_UP, KEY_ENTER}, 0, 0, 0},
      {10, 0, {KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_ENTER}, 5, 1, 4},
      {10, 5, {KEY_UP, KEY_ENTER}, 4, 4, 0},
      {10, 6, {KEY_UP, KEY_ENTER}, 5, 5, 0},
      {10, 0, {KEY_END, KEY_ENTER}, 9, 5, 4},
      {10, 0, {KEY_CTRL_PGDN, KEY_ENTER}, 9, 5, 4},
      {10, 9, {KEY_HOME, KEY_ENTER}, 0, 0, 0},
      {10, 3, {KEY_CTRL_END, KEY_ENTER}, 9, 5, 4},
      {10, 9, {KEY_CTRL_HOME, KEY_ENTER}, 5, 5, 0},
      {3, 0, {KEY_END, KEY_ENTER}, 2, 0, 2},
      {3, 1, {KEY_PGDN, KEY_ENTER}, 2, 0, 2},
      {10, 0, {0x5032, KEY_ENTER}, 1, 0, 1},  // keypad 2 with NumLock: Down
      {10, 0, {'x', KEY_F2, KEY_ENTER}, 0, 0, 0},
      {10, 3, {KEY_ESC}, -1, 3, 0},
      {10, 6, {KEY_CTRL_PGUP}, -256, 5, 1},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(run(k.count, k.initial, k.keys), k.result) << k.count << "/" << k.initial;
    char top[16];
    numbered_text(top, k.top, g_itemPrefix);
    EXPECT_EQ(row_item(0), top) << k.count << "/" << k.initial;
    EXPECT_EQ(highlighted_row(), k.row) << k.count << "/" << k.initial;
  }
}

// No key is scripted, so a list that waited for input would run the script out. The 0 returned
// here is also the result of choosing the first item; a caller has to tell them apart by the
// count.
TEST_F(PickListTest, EmptyListReturnsAtOnceWithoutDrawing) {
  win_write_at(&w, 0, 0, "keep", 0x0E);
  EXPECT_EQ(run(0, 0, {}), 0);
  EXPECT_EQ(row_item(0).substr(0, 4), "keep");
}

TEST_F(PickListTest, ShortItemsBlankTheRestOfTheRow) {
  // These cells get 0x3E, so the 0x30 found later at column 20 shows that the tail was repainted
  // in the window's own attribute.
  win_write_at(&w, 0, 0, "xxxxxxxxxxxxxxxxxxxxxxxxxxxx", 0x0E);
  // Item 1 is the initial one, to keep the highlight off row 0, whose plain attributes are checked
  // below.
  EXPECT_EQ(run(3, 1, {KEY_ENTER}), 1);
  EXPECT_EQ(bytes(3, 11, 28), "item 00                     ");
  EXPECT_EQ(at(3, 20), 0x30);
  EXPECT_EQ(at(3, 12), 0x3E);
}

// The footer text is 8 long and starts at outer column 30 - 8 - 1 = 21, so its leading blanks
// leave room for the arrows. Starting at 4 shows items 4 to 8, with more on both sides.
TEST_F(PickListTest, ArrowsShowWhatLiesBeyondThePage) {
  struct Case {
    int initial;
    const char* marks;
  } cases[] = {{0, " \x19"}, {4, "\x18\x19"}, {9, "\x18 "}};
  for (const Case& k : cases) {
    run(10, k.initial, {KEY_ENTER});
    EXPECT_EQ(arrows(), k.marks) << k.initial;
  }
  // Four items fit on five rows. The run before left an up arrow, so this one must also blank it.
  run(4, 0, {KEY_ENTER});
  EXPECT_EQ(arrows(), "  ");
}

TEST_F(PickListTest, Clicks) {
  struct Case {
    int count, initial;
    std::vector<std::pair<int, int>> clicks;
    // With 0 here the clicks themselves have to end the list.
    uint16_t key;  // after the clicks, or 0
    int result;
  } cases[] = {
      {10, 7, {{5, 20}}, 0, 7},           // the highlighted row
      {10, 7, {{3, 20}, {3, 20}}, 0, 5},  // another row: moves, then chooses
      {10, 7, {{6, 20}, {1, 1}}, 0, RESULT_CLICK_OUTSIDE},
      {3, 0, {{7, 20}, {2, 20}, {5, 39}}, KEY_ENTER, 0},  // empty row, frame: nothing
      {3, 0, {{5, 38}, {5, 38}}, 0, 2},
  };
  for (const Case& k : cases) {
    for (auto [r, c] : k.clicks) {
      pc::script::click(r, c);
      pc::script::wait_ms(5);
    }
    if (k.key) pc::script::keys({k.key});
    EXPECT_EQ(pick_list(&w, &w, k.count, 0x0E, k.initial, numbered_text, g_itemPrefix, "\x1B", nullptr), k.result);
    mouse_control(MOUSE_FORGET_CLICK);
  }
}

}  // namespace
