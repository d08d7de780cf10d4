#include "tsr/record/recorder_clock.h"

namespace tsr {
namespace {

constexpr int SET_BACK_SPEED_DIVISOR = 2;  // how much slower the clock runs while the host catches up

}  // namespace

Stamp stamp_at(StandardMs t) {
  const DayTicks d = day_ticks_of(t);
  return {date_key(d.date.year, d.date.month, d.date.day), d.ticks};
}

StandardMs recorder_clock_follow(RecorderClock& c, StandardMs host) {
  if (!c.started) {
    c.started = true;
    c.at = host;
    return c.at;
  }
  if (!c.behind && host < c.at) c.behind = true, c.from = c.at, c.fromHost = host;
  if (c.behind && host < c.fromHost) c.from = c.at, c.fromHost = host;  // set back again
  if (c.behind) {
    const StandardMs slow = c.from + (host - c.fromHost) / SET_BACK_SPEED_DIVISOR;
    if (host < slow) {
      c.at = slow;
      return c.at;
    }
    c.behind = false;  // caught up
  }
  c.at = host;
  return c.at;
}

}  // namespace tsr
