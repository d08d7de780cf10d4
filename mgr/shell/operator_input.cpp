// Small questions to the operator: Esc typed ahead, yes or no.
#include "mgr/shell/operator_input.h"

#include <cstring>

#include "pc/cp866.h"
#include "pc/bios.h"
#include "textui/input_dialog.h"

int yes_no_letter(char c) {
  if (c == '\0') return ANSWER_OTHER;
  if (std::strchr("ДдYy"_cp, c)) return ANSWER_YES;
  if (std::strchr("НнNn"_cp, c)) return ANSWER_NO;
  return ANSWER_OTHER;
}

int esc_pending() {
  if (bios::kbd_buffer_empty()) return 0;
  uint16_t first = bios::kbd_buffer_first();
  bios::kbd_buffer_flush();  // everything typed ahead goes
  return (first & 0xFF) == 0x1B ? 1 : 0;
}

int ask_yes_no(const char* question) {
  char answer[2];
  int r = input_dialog(answer, sizeof answer, "Y", question);
  if (r <= 0) return r;  // Esc, a click outside, or an emptied field taken as yes
  return yes_no_letter(answer[0]);
}
