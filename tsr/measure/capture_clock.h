// The sound card's sample clock measured against the system's monotonic clock.
//
// Every poll gives a pair: a moment and the number of frames the card had captured by
// then. A late wake-up or a card that moves its pointer a period at a time only ever
// makes a pair look late, so each two seconds keep their earliest-looking pair (the
// least offset of moment minus frames at the nominal rate). The measurement starts with
// the first frames a stream delivers (a sound server may deliver none for its first
// second or two, and those pairs say nothing about the clock). A line through those
// minima over the last ten minutes gives the rate (its slope is the clock error) and the
// moment of any frame. The line is robust: a median of pairwise slopes first, then the
// windows that lie far off it (a stall, a start-up burst) are left out and a least-squares
// line is fitted through the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "tsr/measure/host_time.h"

namespace tsr {

constexpr double CLOCK_WINDOW_SEC = 2.0;
constexpr size_t CLOCK_MAX_WINDOWS = 300;  // ten minutes
constexpr size_t CLOCK_MIN_WINDOWS = 5;    // ten seconds of delivered frames at least
// The rate counts as measured once its standard error is this small: an error of 20 ppm
// would move 50 Hz readings by 1 mHz.
constexpr double CLOCK_TRUSTED_PPM = 3.0;
// A correction that starts or changes moves this fast, so readings never jump.
constexpr double CLOCK_SLEW_PPM_PER_SEC = 5.0;

struct ClockWindow {
  double t = 0, offset = 0;  // the earliest-looking pair of a window
  bool inlier = true;        // on the line as last fitted
};

struct CaptureClock {
  double nominalRate = 48000;
  bool open = false;  // a window is being collected
  double windowStart = 0;
  ClockWindow current;
  std::deque<ClockWindow> windows;
  // offset = intercept + slope * t, from the windows (slope 0 before they are enough).
  double intercept = 0, slope = 0;
  double slopeError = 1;  // standard error of the slope (1: none yet)
  bool fitted = false;
  double lastPpm = 0;  // kept across a restart until measured again
  bool everMeasured = false;
};

void clock_init(CaptureClock& c, double nominalRate);
// A new stream (after an overrun or a reopen): frames count from 0 again.
void clock_restart(CaptureClock& c);
// At moment t the card had captured frames (pairs before the first frame are ignored).
void clock_observe(CaptureClock& c, HostTime t, double frames);
bool clock_measured(const CaptureClock& c);
// The card's clock against the system clock, ppm (+: it runs fast); the last measured
// value while a new stream is being measured, 0 before any.
double clock_ppm(const CaptureClock& c);
// How long the measurement rests on.
HostSeconds clock_span(const CaptureClock& c);
// The moment frame was captured.
HostTime clock_time_of(const CaptureClock& c, double frame);

// The correction actually applied: it follows the measured one at a limited pace.
struct ClockSlew {
  double ppm = 0;
  bool started = false;
  HostTime at{};
};
// The correction to apply at now towards target.
double clock_slew(ClockSlew& s, double target, HostTime now);

}  // namespace tsr
