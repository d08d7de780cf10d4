// Terminal input waiting for the BIOS buffer: a paste longer than the buffer arrives whole.
#include "pc/term/input_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pc::term::InputEvent;

std::vector<InputEvent> g_delivered;  // mouse and suspend events handed on, in order
void record(const InputEvent& e) { g_delivered.push_back(e); }

InputEvent key(uint16_t word) { return InputEvent{InputEvent::Kind::Key, word, 0, 0, 0}; }
InputEvent click(int row, int col) { return InputEvent{InputEvent::Kind::MouseUp, 0, 0, row, col}; }

class InputQueueTest : public ::testing::Test {
 protected:
  void SetUp() override { g_delivered.clear(); }
  // What the program reads: the whole BIOS buffer, then the queue refills it.
  std::string read_all() {
    std::string text;
    for (int rounds = 0; rounds < 100; ++rounds) {
      while (!pc::term::kbd_empty(kbd)) text += char(pc::term::kbd_pop(kbd) & 0xFF);
      if (q.waiting() == 0) break;
      q.deliver(kbd, record);
    }
    return text;
  }
  pc::term::KbdBuffer kbd;
  pc::term::InputQueue q;
};

TEST_F(InputQueueTest, PasteLongerThanTheBufferArrivesWholeAndInOrder) {
  const std::string paste = "C:\\TIRVA\\DATA\\ARCHIVE\\2024\\DEC";  // 30 characters
  for (char c : paste) q.arrive(key(uint16_t(0x1E00 | uint8_t(c))), kbd, record);
  EXPECT_EQ(pc::term::kbd_count(kbd), 15);
  EXPECT_EQ(q.waiting(), paste.size() - 15);
  EXPECT_EQ(read_all(), paste);
  EXPECT_EQ(kbd.dropped, 0);
  // Far more than the buffer, read a few keys at a time.
  std::string big;
  for (int i = 0; i < 5000; ++i) big += char('a' + i % 26);
  for (char c : big) q.arrive(key(uint16_t(c)), kbd, record);
  std::string got;
  for (int rounds = 0; got.size() < big.size() && rounds < 10000; ++rounds) {
    for (int i = 0; i < 4 && !pc::term::kbd_empty(kbd); ++i) got += char(pc::term::kbd_pop(kbd));
    q.deliver(kbd, record);
  }
  EXPECT_EQ(got, big);
}

TEST_F(InputQueueTest, ClickWaitsBehindKeysNotYetInTheBuffer) {
  for (int i = 0; i < 20; ++i) q.arrive(key(uint16_t('a' + i)), kbd, record);
  q.arrive(click(3, 7), kbd, record);
  EXPECT_TRUE(g_delivered.empty());  // five keys still wait before it
  for (int i = 0; i < 15; ++i) pc::term::kbd_pop(kbd);
  q.deliver(kbd, record);
  ASSERT_EQ(g_delivered.size(), 1u);
  EXPECT_EQ(g_delivered[0].row, 3);
  EXPECT_EQ(pc::term::kbd_count(kbd), 5);
  // With nothing waiting, a click goes on at once even while the buffer holds keys.
  q.arrive(click(4, 8), kbd, record);
  EXPECT_EQ(g_delivered.size(), 2u);
}

TEST_F(InputQueueTest, SuspendIsNotHeldBehindKeys) {
  for (int i = 0; i < 20; ++i) q.arrive(key(uint16_t('a' + i)), kbd, record);
  q.arrive(InputEvent{InputEvent::Kind::Suspend, 0, 0, 0, 0}, kbd, record);
  ASSERT_EQ(g_delivered.size(), 1u);
  EXPECT_EQ(g_delivered[0].kind, InputEvent::Kind::Suspend);
  EXPECT_EQ(q.waiting(), 5u);
}

}  // namespace
