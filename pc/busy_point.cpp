/*
 * Holds the shared busy-point state; installing a hook restarts its count.
 */
#include "pc/busy_point.h"

namespace pc {

BusyPoints g_busyPoints;

void busy_point_set_hook(BusyHook hook) { g_busyPoints = BusyPoints{hook, 0}; }

}  // namespace pc
