// How much of what a capture device has ready a poll reads, and whether the device is
// paced by a clock at all: a card delivers at its rate, a pointer period or two at a
// time after at most a start-up burst; a PCM that is not paced (a file or null plugin)
// hands out what is asked for, at once, and is read at its nominal rate instead, as a
// card would deliver it.
#pragma once

#include <cstdint>
#include <optional>

#include "tsr/measure/capture_clock.h"
#include "tsr/measure/host_time.h"

namespace tsr {

// The pace of one stream of a device: frames count from its start.
struct AlsaPace {
  unsigned rate = 0;
  CaptureClock clock;
  uint64_t framesRead = 0;
  HostTime streamStart{};
  std::optional<HostTime> prevPoll;  // the last poll of this stream
  double prevCaptured = 0;
  bool unpaced = false;
  HostTime paceStart{};  // unpaced: when it was found out, and the frames read by then
  uint64_t paceBase = 0;
};

// A new stream at now: frames count from 0, the clock is measured again.
void alsa_pace_restart(AlsaPace& p, HostTime now);
// How many of the avail frames may be read at a poll at now (the device stamped its
// count at stamp): all of them, or, for a device that grows faster than real time
// between polls, what a card at its rate would have delivered since then. The first
// poll of a stream reads at most a quarter second. Feeds the capture clock with the
// pair while the device counts as paced.
long alsa_read_budget(AlsaPace& p, long avail, HostTime stamp, HostTime now);
// The moment a frame of the stream was captured.
HostTime alsa_time_of(const AlsaPace& p, double frame);

}  // namespace tsr
