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
