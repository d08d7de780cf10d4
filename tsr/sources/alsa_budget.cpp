#include "tsr/sources/alsa_budget.h"

namespace tsr {
namespace {

constexpr double FIRST_READ_SEC = 0.25;   // read at first: what a card can have by then
constexpr double PACED_GROWTH = 3.0;      // between polls a paced device grows no faster ...
constexpr double PACED_SLACK_SEC = 0.05;  // ... than this, plus a few pointer periods

}  // namespace

void alsa_pace_restart(AlsaPace& p, HostTime now) {
  p.framesRead = 0;
  p.streamStart = now;
  p.unpaced = false;
  p.prevPoll.reset();
  clock_restart(p.clock);
}

long alsa_read_budget(AlsaPace& p, long avail, HostTime stamp, HostTime now) {
  double captured = double(p.framesRead) + double(avail);
  if (!p.unpaced) {
    bool first = !p.prevPoll;
    bool paced =
        first || captured - p.prevCaptured <= p.rate * (PACED_GROWTH * (now - *p.prevPoll).count() + PACED_SLACK_SEC);
    p.prevPoll = now;
    p.prevCaptured = captured;
    if (paced) {
      clock_observe(p.clock, stamp, captured);
      double firstMax = p.rate * ((now - p.streamStart).count() + FIRST_READ_SEC);
      return first && double(avail) > firstMax ? long(firstMax) : avail;
    }
    p.unpaced = true;
    p.paceStart = now;
    p.paceBase = p.framesRead;
  }
  double due = p.rate * (now - p.paceStart).count() - double(p.framesRead - p.paceBase);
  return due <= 0 ? 0 : due < double(avail) ? long(due) : avail;
}

HostTime alsa_time_of(const AlsaPace& p, double frame) {
  if (p.unpaced) return p.paceStart + HostSeconds{(frame - double(p.paceBase)) / p.rate};
  return clock_time_of(p.clock, frame);
}

}  // namespace tsr
