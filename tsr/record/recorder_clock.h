// The recorder's clock: the moments its readings are stamped with.
//
// It reads local standard time, so the end of summer time repeats no hour and its start
// skips none in a day file. It never goes back: when the host clock is set back (a
// manual correction), the recorder's clock goes on at half speed until the host clock
// has caught up with it, so the readings keep increasing moments with their spacing
// halved for a while instead of piling up on one tick. A step forward is followed.
#pragma once

#include <cstdint>

#include "pc/clock.h"
#include "tsr/record/recorder.h"

namespace tsr {

// Moments in ms since 1970 in local standard time.
struct RecorderClock {
  bool started = false;
  int64_t ms = 0;                      // the recorder's moment at the last reading
  bool behind = false;                 // the host clock was set back and has not caught up yet
  int64_t fromMs = 0, fromHostMs = 0;  // the recorder's and the host's moment when it was set back
};

// Milliseconds since 1 January 1970 of a local date and time.
int64_t clock_ms_of(const pc::LocalTime& t);
// The day and tick of such a moment.
Stamp stamp_at(int64_t ms);

// The recorder's moment when the host clock reads hostMs.
int64_t recorder_clock_follow(RecorderClock& c, int64_t hostMs);

}  // namespace tsr
