// Keyboard with the help hook, the mouse click bookkeeping, and the delay.
#include "pc/bios.h"
#include "tests/textui/textui_fixture.h"
#include "textui/input.h"

namespace {

// Puts a working mouse driver on top of the base fixture's scripted machine. The tests queue keys
// and clicks through pc::script, let polls deliver them, then check both the return values and the
// state kept in g_tui.
class InputTest : public TextUiTest {
 protected:
  void SetUp() override {
    TextUiTest::SetUp();
    ASSERT_EQ(mouse_control(MOUSE_INIT), 0);
  }
  // Lets the scripted machine deliver what the script holds (one click per poll).
  static void deliver(int polls = 1) {
    for (int i = 0; i < polls; ++i) kbd_peek();
  }
};

// Plain globals, because the help hook takes no argument through which it could report back.
int g_hookRuns = 0;
uint16_t g_keyInsideHook = 0;
void count_hook() {
  ++g_hookRuns;
  g_keyInsideHook = kbd_read();  // F1 here is a normal key: the help is already running
}

TEST_F(InputTest, F1RunsTheHookFromPeekAndRead) {
  g_hookRuns = 0;
  g_tui.kbd.helpHook = count_hook;
  // Trace: the peek meets the first F1 and runs the hook, whose own read takes the second F1, so
  // the peek ends on 'a'. After 'a' is read, the next F1 runs the hook again, which swallows Esc,
  // and the read returns 'b'.
  pc::script::keys({KEY_F1, KEY_F1, 'a', KEY_F1, KEY_ESC, 'b'});
  EXPECT_EQ(kbd_peek(), 'a');
  EXPECT_EQ(g_hookRuns, 1);
  EXPECT_EQ(g_keyInsideHook, KEY_F1);
  EXPECT_EQ(kbd_read(), 'a');
  EXPECT_EQ(kbd_read(), 'b');
  EXPECT_EQ(g_hookRuns, 2);
  EXPECT_EQ(g_keyInsideHook, KEY_ESC);
  g_tui.kbd.helpHook = nullptr;
  // Without a hook F1 comes back to the caller like an ordinary key.
  pc::script::keys({KEY_F1});
  EXPECT_EQ(kbd_read(), KEY_F1);
  EXPECT_EQ(kbd_peek(), 0);
}

TEST_F(InputTest, MouseHitResults) {
  TextWindow w;  // outer rows 5..10, columns 10..29; inner 4 x 18 from (6, 11)
  ASSERT_EQ(win_init(&w, {.height = 6, .width = 20, .attr = 0x17, .frameStyle = FRAME_SINGLE_SIDES, .frameAttr = 0x1F}),
            0);
  win_open(&w, 5, 10);
  const Hotspot whole[] = {{0, 0, 4, 18}};
  // A hotspot is row, column, height, width, counted from the inner area. The second covers inner
  // rows 1..2 and columns 5..8 and contains the third, so a click at screen (8, 17), inner (2, 6),
  // matches both.
  const Hotspot spots[] = {{2, 3, 0, 0}, {1, 5, 2, 4}, {2, 6, 1, 1}};
  struct Case {
    int row, col;
    const Hotspot* list;
    int count;
    int result;
    int innerRow, innerCol;
  } cases[] = {
      {5, 15, whole, 1, HIT_FRAME, 0, 5},    // top frame row, though the hotspot covers the inner area
      {10, 29, whole, 1, HIT_FRAME, 5, 19},  // bottom-right corner
      {7, 10, whole, 1, HIT_FRAME, 2, 0},    // left frame column
      {6, 11, whole, 1, 0, 0, 0},
      {8, 14, spots, 3, 0, 2, 3},  // height and width 0 count as 1
      {8, 15, spots, 3, HIT_INSIDE, 2, 4},
      {9, 14, spots, 3, HIT_INSIDE, 3, 3},
      {8, 17, spots, 3, 1, 2, 6},  // overlapping: the first listed wins
      {7, 19, spots, 3, 1, 1, 8},
      {7, 20, spots, 3, HIT_INSIDE, 1, 9},
      {7, 20, nullptr, 0, HIT_INSIDE, 1, 9},
  };
  for (const Case& k : cases) {
    pc::script::click(k.row, k.col);
    deliver();
    EXPECT_EQ(mouse_hit(HIT_POLL_FORGET, &w, k.list, k.count), k.result) << k.row << "," << k.col;
    // For a hit on the frame these fields hold the position from the outer corner instead: (10,
    // 29) gives (5, 19).
    EXPECT_EQ(g_tui.mouse.clickInnerRow, k.innerRow) << k.row << "," << k.col;
    EXPECT_EQ(g_tui.mouse.clickInnerCol, k.innerCol) << k.row << "," << k.col;
    EXPECT_EQ(g_tui.mouse.clickOuterRow, k.row - 5);
    EXPECT_EQ(g_tui.mouse.clickPending, 0);
  }
  // Outside: -2, the relative positions stay as the last hit left them.
  pc::script::click(20, 50);
  deliver();
  EXPECT_EQ(mouse_hit(HIT_POLL_KEEP, &w, whole, 1), HIT_OUTSIDE);
  // Still the 1 from the last table case, the click at (7, 20).
  EXPECT_EQ(g_tui.mouse.clickInnerRow, 1);
  EXPECT_EQ(g_tui.mouse.clickPending, 1);  // HIT_POLL_KEEP leaves it pending
  EXPECT_EQ(mouse_hit(HIT_TEST_KEEP, &w, whole, 1), HIT_OUTSIDE);
  EXPECT_EQ(mouse_hit(HIT_TEST_FORGET, &w, whole, 1), HIT_OUTSIDE);
  // The call before reported the click once more and dropped it, so nothing is left here.
  EXPECT_EQ(mouse_hit(HIT_TEST_FORGET, &w, whole, 1), HIT_NO_CLICK);
  EXPECT_EQ(mouse_hit(HIT_POLL_FORGET, &w, whole, 1), HIT_NO_CLICK);
}

TEST_F(InputTest, LeftAndRightReleasedInOnePollAreOneLeftClick) {
  TextWindow w;
  ASSERT_EQ(win_init(&w, {.height = 25, .width = 80, .attr = 0x07}), 0);
  // The right click comes first and both wait in the driver until the single poll below. That poll
  // reports the left button and uses up both releases.
  pc::script::click(3, 4, 1);
  pc::script::click(6, 7, 0);
  deliver(2);
  EXPECT_EQ(mouse_hit(HIT_POLL_FORGET, &w, nullptr, 0), HIT_INSIDE);
  EXPECT_EQ(g_tui.mouse.clickButton, 0);
  EXPECT_EQ(mouse_hit(HIT_POLL_FORGET, &w, nullptr, 0), HIT_NO_CLICK);
  pc::script::click(3, 4, 1);
  deliver();
  EXPECT_EQ(mouse_hit(HIT_POLL_KEEP, &w, nullptr, 0), HIT_INSIDE);
  EXPECT_EQ(g_tui.mouse.clickButton, 1);
  EXPECT_EQ(g_tui.mouse.clickRow, 3);
  EXPECT_EQ(g_tui.mouse.clickCol, 4);
  mouse_control(MOUSE_FORGET_CLICK);
  EXPECT_EQ(mouse_hit(HIT_TEST_KEEP, &w, nullptr, 0), HIT_NO_CLICK);
}

TEST_F(InputTest, PointerHiddenWhileDrawingAndOffForGood) {
  EXPECT_EQ(g_tui.mouse.visible, 1);
  mouse_control(MOUSE_HIDE);
  EXPECT_EQ(g_tui.mouse.shown, 0);
  // This click arrives while the pointer is hidden. It isn't lost: the first polling call after
  // MOUSE_SHOW finds it.
  pc::script::click(1, 1);
  deliver();
  TextWindow w;
  ASSERT_EQ(win_init(&w, {.height = 25, .width = 80, .attr = 0x07}), 0);
  // No polling while the pointer is hidden.
  EXPECT_EQ(mouse_hit(HIT_POLL_FORGET, &w, nullptr, 0), HIT_NO_CLICK);
  mouse_control(MOUSE_SHOW);
  EXPECT_EQ(mouse_hit(HIT_POLL_FORGET, &w, nullptr, 0), HIT_INSIDE);
  win_open(&w, 0, 0);  // drawing hides and shows again
  EXPECT_EQ(g_tui.mouse.shown, 1);
  mouse_control(MOUSE_OFF);
  EXPECT_EQ(g_tui.mouse.visible, 0);
  // Closing draws too, but after MOUSE_OFF the show that follows drawing must not bring the
  // pointer back.
  win_close(&w);
  EXPECT_EQ(g_tui.mouse.shown, 0);
}

// Doesn't use the fixture, because its SetUp demands a successful MOUSE_INIT. The driver has to be
// taken away before the init call.
TEST(MouseAbsent, EverythingAnswersNoClick) {
  pc::machine_start_scripted();
  textui_reset();
  pc::script::set_mouse_present(false);
  scr_init();
  EXPECT_EQ(mouse_control(MOUSE_INIT), MOUSE_NO_DRIVER);
  EXPECT_EQ(g_tui.mouse.present, -1);
  pc::script::click(1, 1);
  kbd_peek();
  TextWindow w;
  ASSERT_EQ(win_init(&w, {.height = 25, .width = 80, .attr = 0x07}), 0);
  EXPECT_EQ(mouse_hit(HIT_POLL_FORGET, &w, nullptr, 0), HIT_NO_CLICK);
  EXPECT_EQ(mouse_control(MOUSE_POLL), 0);
}

TEST_F(InputTest, FirstDelayCalibratesLaterOnesWait) {
  const uint64_t t0 = pc::script::now_ms();
  delay_ms(100);
  const uint64_t first = pc::script::now_ms() - t0;
  // The bounds are 162 and 221 ms: three whole timer ticks, plus at most one more.
  EXPECT_GE(first, 3 * 54u);  // three ticks at least, whatever was asked
  EXPECT_LE(first, 4 * 55u + 1);
  EXPECT_NE(g_tui.kbd.loopsPerMs, 0u);
  const uint64_t t1 = pc::script::now_ms();
  delay_ms(100);
  EXPECT_EQ(pc::script::now_ms() - t1, 100u);
  delay_ms(7);
  // Measured from t1, so it adds up both waits: 100 + 7.
  EXPECT_EQ(pc::script::now_ms() - t1, 107u);
}

}  // namespace
