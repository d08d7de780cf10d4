/*
 * Drives the BIOS keyboard calls and the mouse driver calls from a scripted machine with its own
 * clock. A test queues keys, pauses, clicks and callbacks, and these take effect in order as the
 * program side polls, reads or sleeps. Nothing waits in real time: the calls themselves move the
 * clock. Both fixtures restart the machine before each test, so no keys, clicks or time carry
 * over.
 */
#include <gtest/gtest.h>

#include "pc/bios.h"
#include "pc/machine.h"

namespace {

class KeyboardBuffer : public ::testing::Test {
 protected:
  void SetUp() override { pc::machine_start_scripted(); }
};

TEST_F(KeyboardBuffer, PeekLeavesTheKeyReadRemovesIt) {
  // A key word has the scan code in the high byte and the character in the low: 0x1E61 is the A
  // key giving 'a', 0x011B is Esc.
  pc::script::keys({0x1E61, 0x011B});
  uint16_t k = 0;
  ASSERT_TRUE(bios::kbd_peek(&k));
  EXPECT_EQ(k, 0x1E61);
  ASSERT_TRUE(bios::kbd_char_ready());
  EXPECT_EQ(bios::kbd_read(), 0x1E61);
  EXPECT_EQ(bios::kbd_read(), 0x011B);
  EXPECT_FALSE(bios::kbd_peek(&k));
  // Taking the last key, or peeking at an empty buffer, does not count as running out; a read with
  // nothing left does.
  EXPECT_FALSE(pc::script::exhausted());
}

TEST_F(KeyboardBuffer, HeadAndTailViewAndFlush) {
  EXPECT_TRUE(bios::kbd_buffer_empty());
  pc::script::keys({0x011B, 0x1C0D});
  ASSERT_FALSE(bios::kbd_buffer_empty());
  EXPECT_EQ(bios::kbd_buffer_first(), 0x011B);
  bios::kbd_buffer_flush();
  EXPECT_TRUE(bios::kbd_buffer_empty());
  EXPECT_FALSE(bios::kbd_char_ready());
}

TEST_F(KeyboardBuffer, HoldsFifteenKeysAndTheScriptWaitsForRoom) {
  for (int i = 0; i < 20; ++i) pc::script::keys({uint16_t(0x0200 + i)});
  ASSERT_FALSE(bios::kbd_buffer_empty());
  // Typed ahead: the buffer takes fifteen, the rest arrive as it empties.
  int n = 0;
  // The limit on n ends the loop should a flush ever fail to empty the buffer.
  while (!bios::kbd_buffer_empty() && n < 16) {
    bios::kbd_buffer_first();
    bios::kbd_buffer_flush();
    ++n;
  }
  EXPECT_EQ(n, 2);  // fifteen flushed at once, then the last five
  // Starts afresh with the same twenty keys, now read one by one: none may be lost or reordered
  // when the buffer refills.
  pc::machine_start_scripted();
  for (int i = 0; i < 20; ++i) pc::script::keys({uint16_t(0x0200 + i)});
  for (int i = 0; i < 20; ++i) EXPECT_EQ(bios::kbd_read(), 0x0200 + i);
}

TEST_F(KeyboardBuffer, ReadWithTheScriptDryGivesEscAndMarksIt) {
  EXPECT_EQ(bios::kbd_read(), 0x011B);
  EXPECT_TRUE(pc::script::exhausted());
}

TEST_F(KeyboardBuffer, ProgramThatKeepsReadingAfterTheScriptAborts) {
  // One dry read is answered with Esc, so a program can leave by itself; one that loops on reads
  // must end with this message instead of hanging the test.
  EXPECT_DEATH(
      {
        for (;;) bios::kbd_read();
      },
      "ran out");
}

TEST_F(KeyboardBuffer, EmptyPollsMoveTheClockAndPausesHoldKeysBack) {
  pc::script::wait_ms(100);
  pc::script::keys({0x1C0D});
  const uint64_t start = pc::script::now_ms();
  const uint32_t ticks0 = bios::ticks();
  int polls = 0;
  while (!bios::kbd_char_ready()) ++polls;
  EXPECT_EQ(pc::script::now_ms() - start, 100u);
  // Each empty poll moves the clock by 1 ms. The 100th finds the key and ends the loop, so it is
  // not counted.
  EXPECT_EQ(polls, 99);              // the 100th poll moves the clock onto the key
  EXPECT_GT(bios::ticks(), ticks0);  // the BIOS tick counter runs on the same clock
  EXPECT_EQ(bios::kbd_read(), 0x1C0D);
}

TEST_F(KeyboardBuffer, ReadWaitsOutAPauseAndSleepAdvancesTheClock) {
  pc::script::wait_ms(5000);
  pc::script::type("Ab");
  // The read itself runs the clock through the pause, with no polling by the caller. Capital A
  // keeps scan code 1Eh and gives 41h.
  EXPECT_EQ(bios::kbd_read(), 0x1E41);
  EXPECT_EQ(pc::script::now_ms(), 5000u);
  bios::sleep_ms(250);
  EXPECT_EQ(pc::script::now_ms(), 5250u);
  EXPECT_EQ(bios::kbd_read(), 0x3062);
}

// Overwrites the int behind arg with the script's time, so that int must live until the script
// gets to the call.
void append_marker(void* arg) { *static_cast<int*>(arg) = int(pc::script::now_ms()); }

TEST_F(KeyboardBuffer, CallRunsWhenTheScriptReachesIt) {
  int calledAt = -1;
  pc::script::keys({0x1E61});
  pc::script::wait_ms(30);
  pc::script::call(append_marker, &calledAt);
  pc::script::keys({0x3062});
  EXPECT_EQ(bios::kbd_read(), 0x1E61);
  // The first key lies before the pause, so reading it does not run the call. The next read
  // crosses the 30 ms, runs the call and then gets its key.
  EXPECT_EQ(calledAt, -1);
  EXPECT_EQ(bios::kbd_read(), 0x3062);
  EXPECT_EQ(calledAt, 30);
}

class MouseDriver : public ::testing::Test {
 protected:
  void SetUp() override { pc::machine_start_scripted(); }
};

TEST_F(MouseDriver, ResetAnswersPresentOrAbsent) {
  int buttons = 0;
  // -1 means a driver is present, 0 that there is none.
  EXPECT_EQ(mouse::reset(&buttons), -1);
  EXPECT_EQ(buttons, 2);
  pc::script::set_mouse_present(false);
  EXPECT_EQ(mouse::reset(&buttons), 0);
  // Without a mouse, a scripted click must not be counted as a release.
  pc::script::click(1, 1);
  int x, y;
  EXPECT_EQ(mouse::releases(0, &x, &y), 0);
}

TEST_F(MouseDriver, ClickIsAReleaseAtTheCellInVirtualPixels) {
  int buttons;
  mouse::reset(&buttons);
  pc::script::click(3, 10);
  pc::script::click(5, 20, 1);
  int x = -1, y = -1;
  EXPECT_EQ(mouse::releases(0, &x, &y), 1);
  // A cell is 8 by 8 virtual pixels and x comes from the column: row 3, column 10 gives x 80, y
  // 24.
  EXPECT_EQ(x, 80);
  EXPECT_EQ(y, 24);
  EXPECT_EQ(mouse::releases(0, &x, &y), 0);  // counted since the last call
  EXPECT_EQ(mouse::releases(1, &x, &y), 1);
  // Each button keeps its own release place, while position() below reports where the pointer went
  // last.
  EXPECT_EQ(x, 160);
  EXPECT_EQ(y, 40);
  int b;
  mouse::position(&b, &x, &y);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(x, 160);
  EXPECT_EQ(y, 40);
}

TEST_F(MouseDriver, ReleasesAddUpBetweenCallsPerButton) {
  int buttons;
  mouse::reset(&buttons);
  pc::script::click(1, 1);
  pc::script::click(2, 2);
  pc::script::click(3, 3, 1);
  int x, y;
  // One click per pass of the script; poll until all three are in.
  for (int i = 0; i < 3; ++i) bios::kbd_char_ready();
  EXPECT_EQ(mouse::releases(1, &x, &y), 1);
  EXPECT_EQ(mouse::releases(0, &x, &y), 2);
  // From the second left click, row 2 times 8; the later right click in row 3 does not disturb it.
  EXPECT_EQ(y, 16);
}

TEST_F(MouseDriver, ClickWaitsUntilTheKeysBeforeItAreRead) {
  int buttons;
  mouse::reset(&buttons);
  pc::script::keys({0x1C0D});
  pc::script::click(4, 4);
  int x, y;
  // The unread Enter stands before the click in the script, so no release is seen until that key
  // is read.
  EXPECT_EQ(mouse::releases(0, &x, &y), 0);
  EXPECT_EQ(bios::kbd_read(), 0x1C0D);
  EXPECT_EQ(mouse::releases(0, &x, &y), 1);
}

TEST_F(MouseDriver, RangesAndSetPositionClampThePointer) {
  int buttons;
  mouse::reset(&buttons);
  mouse::set_x_range(0, 79 * 8);
  mouse::set_y_range(0, 24 * 8);
  // Both values lie outside the ranges: 1000 is cut to 79 * 8 = 632 and -5 is raised to 0.
  mouse::set_position(1000, -5);
  int b, x, y;
  mouse::position(&b, &x, &y);
  EXPECT_EQ(x, 632);
  EXPECT_EQ(y, 0);
}

}  // namespace
