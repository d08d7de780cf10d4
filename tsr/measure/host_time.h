// Moments on the host's monotonic clock, the clock a sound card stamps its pointer on:
// when a live source's cycles ended. Seconds in a double, fine enough for measuring a
// capture clock; a clock of their own, so they do not mix with standard or wall-clock time.
#pragma once

#include <chrono>

#include "common/time/standard_time.h"
#include "pc/clock.h"

namespace tsr {

struct HostClock {};
using HostSeconds = std::chrono::duration<double>;
using HostTime = std::chrono::time_point<HostClock, HostSeconds>;

inline HostTime host_now() { return HostTime{HostSeconds{pc::clock_host_seconds()}}; }

// The host's two clocks read together once a poll, so that every cycle of the poll is
// placed in standard time from the same reading.
struct ClockPair {
  HostTime host;
  StandardMs standard;
};
inline ClockPair clock_pair_now() { return {host_now(), pc::clock_standard_now()}; }

// The standard time of a moment on the host's clock, to the nearest millisecond.
inline StandardMs standard_time_of_host(HostTime t, const ClockPair& now) {
  return now.standard - std::chrono::round<std::chrono::milliseconds>(now.host - t);
}

}  // namespace tsr
