// Moments on the host's monotonic clock, the clock a sound card stamps its pointer on:
// when a live source's cycles ended. Seconds in a double, fine enough for measuring a
// capture clock; a clock of their own, so they do not mix with standard or wall-clock time.
#pragma once

#include <chrono>

#include "pc/clock.h"

namespace tsr {

struct HostClock {};
using HostSeconds = std::chrono::duration<double>;
using HostTime = std::chrono::time_point<HostClock, HostSeconds>;

inline HostTime host_now() { return HostTime{HostSeconds{pc::clock_host_seconds()}}; }

}  // namespace tsr
