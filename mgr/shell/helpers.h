// Critical-error handler, tick deadlines, typed-ahead Esc, yes/no question.
#pragma once

#include <cstdint>

#include "pc/dos.h"

int crit_error_handler(const dos::CritError& e);
void error_handling_on();
void error_handling_off();

// Deadline slots: the log viewer's table refresh and the LAN client's poll (never at the
// same time), and the LAN server's flush requests.
constexpr int DEADLINE_REFRESH = 0;
constexpr int DEADLINE_FLUSH = 1;
// deadline_passed answers.
constexpr int DEADLINE_PASSED = -1;
constexpr int DEADLINE_PENDING = 0;
// Whole timer ticks in a second (there are 18.2).
constexpr uint32_t DEADLINE_TICKS_PER_SECOND = 18;

void deadline_arm(uint32_t ticks, int slot);
int deadline_passed(int slot);
int esc_pending();

// ask_yes_no answers besides the non-positive results of the input dialog (Esc, a click
// outside; an emptied field accepted with Enter gives 0, which is yes).
constexpr int ANSWER_YES = 0;
constexpr int ANSWER_NO = 1;
constexpr int ANSWER_OTHER = -1;

int ask_yes_no(const char* question);

// The critical-error box text: operation, device by the 59h locus, then the error.
int crit_error_text(const dos::CritError& e, uint8_t locus, char* out, int size);
// ANSWER_YES for the letters of yes (Д д Y y), ANSWER_NO for those of no (Н н N n),
// ANSWER_OTHER for any other byte.
int yes_no_letter(char c);
