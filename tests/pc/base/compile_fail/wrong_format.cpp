// Compiled once per CASE by the rejected-format tests: case 0 must compile, every other
// case must stop the build in the format check.
#include "pc/checked_format.h"
#include "pc/cp866.h"
#include "textui/msg_box.h"

void uses_a_format(const char* runtimeText) {
  char out[32];
  int n = 0;
  (void)runtimeText;
#if CASE == 0
  checked_snprintf(out, sizeof out, "%d Гц"_cp, 50);
  checked_sscanf("50", "%d", &n);
  msg_box(MSG_RETRY_CANCEL, "Диск %c:"_cp, 'A');
#elif CASE == 1
  checked_snprintf(out, sizeof out, "%d Гц"_cp, 50.0);
#elif CASE == 2
  checked_snprintf(out, sizeof out, "%02d:%02d"_cp, 12);
#elif CASE == 3
  checked_snprintf(out, sizeof out, "%d Гц"_cp, 50, 60);
#elif CASE == 4
  checked_snprintf(out, sizeof out, "%n"_cp, &n);
#elif CASE == 5
  checked_sscanf("50", "%d", n);
#elif CASE == 6
  msg_box(MSG_RETRY_CANCEL, "Нет файла %s"_cp, 5);
#elif CASE == 7
  checked_snprintf(out, sizeof out, runtimeText, 50);
#endif
  (void)out;
  (void)n;
}
