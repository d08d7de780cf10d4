// The sound card's sample clock measured against the system's monotonic clock.
//
// Every poll gives a pair: a moment and the number of frames the card had captured by
// then. A late wake-up or a card that moves its pointer a period at a time only ever
// makes a pair look late, so each half second keeps its earliest-looking pair (the
// least offset of moment minus frames at the nominal rate), and a line fitted through
// those minima over the last ten minutes gives the rate (its slope is the clock error)
// and the moment of any frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "tsr/measure/host_time.h"

namespace tsr {

constexpr double CLOCK_WINDOW_SEC = 0.5;
constexpr size_t CLOCK_MAX_WINDOWS = 1200;  // ten minutes
constexpr size_t CLOCK_MIN_WINDOWS = 4;     // two seconds before the rate counts as measured

struct ClockWindow {
  double t = 0, offset = 0;  // the earliest-looking pair of a window
};

struct CaptureClock {
  double nominalRate = 48000;
  bool open = false;  // a window is being collected
  double windowStart = 0;
  ClockWindow current;
  std::deque<ClockWindow> windows;
  // offset = intercept + slope * t, from the windows (slope 0 before they are enough).
  double intercept = 0, slope = 0;
  bool fitted = false;
  double lastPpm = 0;  // kept across a restart until measured again
  bool everMeasured = false;
};

void clock_init(CaptureClock& c, double nominalRate);
// A new stream (after an overrun or a reopen): frames count from 0 again.
void clock_restart(CaptureClock& c);
// At moment t the card had captured frames.
void clock_observe(CaptureClock& c, HostTime t, double frames);
bool clock_measured(const CaptureClock& c);
// The card's clock against the system clock, ppm (+: it runs fast); the last measured
// value while a new stream is being measured, 0 before any.
double clock_ppm(const CaptureClock& c);
// How long the measurement rests on.
HostSeconds clock_span(const CaptureClock& c);
// The moment frame was captured.
HostTime clock_time_of(const CaptureClock& c, double frame);

}  // namespace tsr
