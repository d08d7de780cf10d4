/*
 * Tests the small helpers around the manager's main loop: the critical-error text and handler,
 * tick deadlines, the check for a typed-ahead Esc, and the yes/no question. The text tests call
 * the formatter directly with a made-up error. The handler tests first provoke a real failed open,
 * because the handler takes the locus from DOS and not from its argument. Deadlines run on the
 * scripted clock, and the question and error boxes read keys queued before the call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mgr/shell/crit_error.h"
#include "mgr/shell/deadlines.h"
#include "mgr/shell/operator_input.h"
#include "mgr/shell/mgr_state.h"
#include "pc/bios.h"
#include "pc/cp866.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "textui/input.h"
#include "textui/msg_box.h"
#include "textui/textui_state.h"
#include "tests/mgr/shell_test_support.h"

namespace {

using pc::script::keys;

// Bits of the DOS critical-error flags: the operation was a write, and the answers fail and retry
// are allowed.
constexpr uint8_t WRITE = 0x01, FAIL_OK = 0x08, RETRY_OK = 0x10;

// deviceName is eight bytes, blank-padded and without a terminator, so device must point to at
// least eight bytes. Drive 0 is A.
dos::CritError crit(uint8_t code, uint8_t flags, uint8_t drive = 0, const char* device = "PRN     ") {
  dos::CritError e{};
  e.code = code;
  e.flags = flags;
  e.drive = drive;
  std::memcpy(e.deviceName, device, 8);
  return e;
}

// Converts the code page 866 result so that it can be compared with the UTF-8 literals here.
std::string text_of(const dos::CritError& e, uint8_t locus) {
  char buf[200];
  crit_error_text(e, locus, buf, sizeof buf);
  return cp866::to_utf8(buf);
}

// The locus decides how the device is named: a block device by its drive letter (drive 2 is C),
// serial, network and memory by the device name with its padding, anything else, 0 included, as
// unknown. The write flag picks the first word and the code the second line.
TEST(CritErrorText, NamesOperationDeviceAndError) {
  EXPECT_EQ(text_of(crit(0, WRITE), dos::LOCUS_BLOCK), "Запись: диск A\nПопытка записи на защищенный диск");
  EXPECT_EQ(text_of(crit(2, 0, 2), dos::LOCUS_BLOCK), "Считывание: диск C\nУстройство не готово");
  EXPECT_EQ(text_of(crit(9, WRITE), dos::LOCUS_SERIAL), "Запись: устройство PRN     \nКонец бумаги");
  EXPECT_EQ(text_of(crit(11, 0), dos::LOCUS_NETWORK), "Считывание: устройство PRN     \nОшибка считывания");
  EXPECT_EQ(text_of(crit(12, 0), dos::LOCUS_MEMORY), "Считывание: устройство PRN     \nОбщая ошибка (доступ запрещен)");
  EXPECT_EQ(text_of(crit(4, 0), dos::LOCUS_UNKNOWN), "Считывание: Неизвестное устройство\nОшибка в данных (CRC)");
  EXPECT_EQ(text_of(crit(4, 0), 0), "Считывание: Неизвестное устройство\nОшибка в данных (CRC)");
}

// 200 must not index past the table of texts; it gets the same text as code 12.
TEST(CritErrorText, CodesAbove12UseTheGeneralText) {
  EXPECT_EQ(text_of(crit(200, 0), dos::LOCUS_BLOCK), "Считывание: диск A\nОбщая ошибка (доступ запрещен)");
}

// The name contains a zero byte. It must neither end the text early nor reach the screen, so it
// and the 0x01 become blanks and the T after them still shows.
TEST(CritErrorText, ControlBytesOfADeviceNameShowAsBlanks) {
  EXPECT_EQ(text_of(crit(2, 0, 0,
                         "LP\0\x01"
                         "T   "),
                    dos::LOCUS_SERIAL),
            "Считывание: устройство LP  T   \nУстройство не готово");
}

class CritHandler : public MgrTest {
 protected:
  // A failed open on drive C leaves a block-device locus for 59h.
  void block_device_error() { ASSERT_LT(dos::dos_open("C:\\NO\\SUCH.FIL", 0), 0); }
};

std::string g_boxText;
void grab_screen(void*) { g_boxText = pc::script::screen_text(); }

struct AnswerCase {
  const char* what;
  std::initializer_list<uint16_t> keys;
  uint8_t flags;
  int answer;
};

// Retry is returned only when DOS allows it; otherwise the answer falls back to fail. Cancel and
// Esc mean fail, or abort where fail is not allowed either, as in the last case with RETRY_OK
// alone.
TEST_F(CritHandler, AnswersByButtonAndByWhatDosAllows) {
  const AnswerCase cases[] = {
      {"retry", {KEY_ENTER}, WRITE | FAIL_OK | RETRY_OK, dos::CRIT_RETRY},
      {"retry not allowed", {KEY_ENTER}, WRITE | FAIL_OK, dos::CRIT_FAIL},
      {"cancel", {KEY_RIGHT, KEY_ENTER}, WRITE | FAIL_OK | RETRY_OK, dos::CRIT_FAIL},
      {"Esc", {KEY_ESC}, FAIL_OK | RETRY_OK, dos::CRIT_FAIL},
      {"cancel, fail not allowed", {KEY_ESC}, RETRY_OK, dos::CRIT_ABORT},
  };
  for (const AnswerCase& c : cases) {
    // Repeated for each case, so that the handler finds a block-device locus every time.
    block_device_error();
    keys(c.keys);
    EXPECT_EQ(crit_error_handler(crit(2, c.flags)), c.answer) << c.what;
  }
}

TEST_F(CritHandler, ShowsTheErrorInABox) {
  block_device_error();
  std::string before = pc::script::screen_text();
  pc::script::call(grab_screen, nullptr);
  keys({KEY_ENTER});
  crit_error_handler(crit(2, WRITE | FAIL_OK | RETRY_OK));
  EXPECT_NE(g_boxText.find("ОШИБКА"), std::string::npos);
  EXPECT_NE(g_boxText.find("Запись: диск A"), std::string::npos);
  EXPECT_NE(g_boxText.find("Устройство не готово"), std::string::npos);
  EXPECT_NE(g_boxText.find("ПОВТОРИТЬ"), std::string::npos);
  EXPECT_EQ(pc::script::screen_text(), before);  // the box gives the screen back
}

// No keys are queued, so a box would have nothing to read. The quiet answer equals a cancel: fail
// if allowed, otherwise abort, even though retry was on offer.
TEST_F(CritHandler, FailsSilentlyWhileBoxesAreOff) {
  block_device_error();
  std::string before = pc::script::screen_dump();
  msg_box_set_mode(MSG_BOXES_QUIET);
  EXPECT_EQ(crit_error_handler(crit(2, FAIL_OK | RETRY_OK)), dos::CRIT_FAIL);
  EXPECT_EQ(crit_error_handler(crit(2, RETRY_OK)), dos::CRIT_ABORT);
  EXPECT_EQ(pc::script::screen_dump(), before);
  EXPECT_EQ(pc::script::bell_count(), 0);
}

// Switching on makes boxes visible and registers the handler both with DOS and with the text
// interface. Switching off is checked for the box mode alone.
TEST_F(CritHandler, ErrorHandlingOnAndOff) {
  msg_box_set_mode(MSG_BOXES_QUIET);
  error_handling_on();
  EXPECT_EQ(msg_box_mode(), MSG_BOXES_SHOWN);
  EXPECT_EQ(dos::dos_crit_handler(), &crit_error_handler);
  EXPECT_EQ(g_tui.critHandler, &crit_error_handler);
  error_handling_off();
  EXPECT_EQ(msg_box_mode(), MSG_BOXES_QUIET);
}

class Deadlines : public MgrTest {};

// The BIOS clock ticks about 18.2 times a second, so 18 ticks are some 0.99 s and 180 some 9.9 s.
// At 0.5 s both are pending, at 1.5 s the first has passed, and at 10.5 s the second has too. Each
// slot runs independently.
TEST_F(Deadlines, PassWhenTheirTicksAreOver) {
  pc::script::set_time_of_day(10 * 3600 * 1000);
  deadline_arm(18, DEADLINE_REFRESH);  // about a second
  deadline_arm(180, DEADLINE_FLUSH);
  EXPECT_EQ(deadline_passed(DEADLINE_REFRESH), DEADLINE_PENDING);
  pc::script::advance_ms(500);
  EXPECT_EQ(deadline_passed(DEADLINE_REFRESH), DEADLINE_PENDING);
  pc::script::advance_ms(1000);
  EXPECT_EQ(deadline_passed(DEADLINE_REFRESH), DEADLINE_PASSED);
  EXPECT_EQ(deadline_passed(DEADLINE_FLUSH), DEADLINE_PENDING);
  pc::script::advance_ms(9000);
  EXPECT_EQ(deadline_passed(DEADLINE_FLUSH), DEADLINE_PASSED);
}

// 1000 ticks are about 55 s, so the deadline lies beyond the end of the day. After midnight the
// counter restarts near 18, and a plain comparison would stay pending; the restart itself has to
// count as passed.
TEST_F(Deadlines, ADeadlineOverMidnightPassesWhenTheCounterStartsAgain) {
  pc::script::set_time_of_day(24 * 3600 * 1000 - 2000);  // 23:59:58
  deadline_arm(1000, DEADLINE_REFRESH);
  EXPECT_EQ(deadline_passed(DEADLINE_REFRESH), DEADLINE_PENDING);
  pc::script::advance_ms(3000);  // 00:00:01: far below the deadline, but a new day
  EXPECT_EQ(deadline_passed(DEADLINE_REFRESH), DEADLINE_PASSED);
}

class TypedAhead : public MgrTest {};

// Only the first waiting key decides: Esc before 'a' gives 1, 'a' before Esc gives 0. The buffer
// is emptied in either case, so no typed-ahead key reaches the next reader.
TEST_F(TypedAhead, EscFirstCountsAndEverythingGoes) {
  struct Case {
    std::initializer_list<uint16_t> typed;
    int result;
  };
  const Case cases[] = {{{}, 0}, {{KEY_ESC, 'a'}, 1}, {{'a', KEY_ESC}, 0}, {{KEY_F1}, 0}};
  for (const Case& c : cases) {
    keys(c.typed);
    EXPECT_EQ(esc_pending(), c.result);
    EXPECT_TRUE(bios::kbd_buffer_empty());
  }
}

class YesNo : public MgrTest {};

// Enter alone accepts the proposed yes. Latin and Cyrillic letters count in both cases, and
// anything else is reported as ANSWER_OTHER, leaving the decision to the caller.
TEST_F(YesNo, AnswersByTheTypedLetter) {
  struct Case {
    const char* typed;  // code page 866, then Enter
    int answer;
  };
  const Case cases[] = {{"", ANSWER_YES},     {"y", ANSWER_YES},   {"д"_cp, ANSWER_YES},
                        {"Д"_cp, ANSWER_YES}, {"n", ANSWER_NO},    {"N", ANSWER_NO},
                        {"н"_cp, ANSWER_NO},  {"Н"_cp, ANSWER_NO}, {"x", ANSWER_OTHER}};
  for (const Case& c : cases) {
    pc::script::type(c.typed);
    keys({KEY_ENTER});
    EXPECT_EQ(ask_yes_no("Продолжить?"_cp), c.answer) << cp866::to_utf8(c.typed);
  }
}

// Esc is passed on as the dialog's own exit result, distinct from the letter answers above, so
// callers can tell leaving from answering.
TEST_F(YesNo, EscAndAnEmptiedField) {
  keys({KEY_ESC});
  EXPECT_EQ(ask_yes_no("Q"), exit_char_result(0));  // Esc, the dialog's exit character
  keys({KEY_DEL, KEY_ENTER});                       // the field emptied and taken: read as yes
  EXPECT_EQ(ask_yes_no("Q"), ANSWER_YES);
}

}  // namespace
