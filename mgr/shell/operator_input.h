// Small questions to the operator: Esc typed ahead, yes or no.
#pragma once

// 1 when the first key typed ahead was Esc, else 0; every key typed ahead is thrown away.
int esc_pending();

// ask_yes_no answers besides the non-positive results of the input dialog (Esc, a click
// outside; an emptied field accepted with Enter gives 0, which is yes).
constexpr int ANSWER_YES = 0;
constexpr int ANSWER_NO = 1;
constexpr int ANSWER_OTHER = -1;

int ask_yes_no(const char* question);
// ANSWER_YES for the letters of yes (Д д Y y), ANSWER_NO for those of no (Н н N n),
// ANSWER_OTHER for any other byte.
int yes_no_letter(char c);
