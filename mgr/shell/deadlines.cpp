// Deadlines on the BIOS tick counter, which starts again from 0 at midnight.
#include "mgr/shell/deadlines.h"

#include "mgr/shell/mgr_state.h"
#include "pc/bios.h"

void deadline_arm(uint32_t ticks, int slot) {
  if (slot < DEADLINE_REFRESH || slot > DEADLINE_FLUSH) return;
  uint32_t now = bios::ticks();
  g_mgr.lastArmed = now;
  g_mgr.deadline[slot] = now + ticks;
}

int deadline_passed(int slot) {
  if (slot < DEADLINE_REFRESH || slot > DEADLINE_FLUSH) return DEADLINE_PASSED;
  uint32_t now = bios::ticks();
  if (now < g_mgr.lastArmed) return DEADLINE_PASSED;  // midnight came in between
  return now > g_mgr.deadline[slot] ? DEADLINE_PASSED : DEADLINE_PENDING;
}
