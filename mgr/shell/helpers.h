// Critical-error handler, tick deadlines, typed-ahead Esc, yes/no question.
#pragma once

#include <cstdint>

#include "pc/dos.h"

int crit_error_handler(const dos::CritError& e);
void error_handling_on();
void error_handling_off();

void deadline_arm(uint32_t ticks, int slot);
int deadline_passed(int slot);
int esc_pending();
int ask_yes_no(const char* question);

// The critical-error box text: operation, device by the 59h locus, then the error.
int crit_error_text(const dos::CritError& e, uint8_t locus, char* out, int size);
// 0 for the letters of yes (Д д Y y), 1 for those of no (Н н N n), -1 for any other byte.
int yes_no_letter(char c);
