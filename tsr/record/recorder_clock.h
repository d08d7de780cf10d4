// The recorder's clock: the moments its readings are stamped with.
//
// It reads local standard time, so the end of summer time repeats no hour and its start
// skips none in a day file. It never goes back: when the host clock is set back (a
// manual correction), the recorder's clock goes on at half speed until the host clock
// has caught up with it, so the readings keep increasing moments with their spacing
// halved for a while instead of piling up on one tick. A step forward is followed.
#pragma once

#include "common/time/standard_time.h"
#include "tsr/record/recorder.h"

namespace tsr {

struct RecorderClock {
  bool started = false;
  StandardMs at{};                // the recorder's moment at the last reading
  bool behind = false;            // the host clock was set back and has not caught up yet
  StandardMs from{}, fromHost{};  // the recorder's and the host's moment when it was set back
};

// The day and tick of a moment.
Stamp stamp_at(StandardMs t);

// The recorder's moment when the host clock reads host.
StandardMs recorder_clock_follow(RecorderClock& c, StandardMs host);

}  // namespace tsr
