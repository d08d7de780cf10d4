// Deadlines on the BIOS tick counter, in two slots.
#pragma once

#include <cstdint>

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
