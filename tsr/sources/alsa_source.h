// Live capture from an ALSA PCM (a sound card's line input, "default", any PCM name),
// measured by the mains meter.
//
// The first channel is used, S16 or S32 at the device's rate (48 kHz when it offers a
// choice). Overruns are recovered: the lost stretch holds the last reading, so the
// moments run on without a gap. A device that fails or stops delivering is closed and
// gives no-input cycles, one per nominal cycle, until it opens again (tried every
// second). The capture clock is measured against the system clock all the time and the
// periods are corrected by it. A PCM that delivers faster than real time (a file or
// null plugin, not paced by any clock) is read at its nominal rate instead, as a card
// would deliver it, and left uncorrected.
#pragma once

#include <alsa/asoundlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tsr/measure/capture_clock.h"
#include "tsr/measure/mains_meter.h"
#include "tsr/measure/source_cycle.h"

namespace tsr {

struct AlsaState {
  std::string device;
  double nominalHz = 50;
  snd_pcm_t* pcm = nullptr;
  unsigned rate = 0, channels = 0;
  bool s32 = false;
  std::vector<uint8_t> raw;
  std::vector<float> mono;
  MainsMeter meter;
  CaptureClock clock;
  uint64_t framesRead = 0;                 // of this stream
  double meterBase = 0;                    // the meter's sample number of the stream's first frame
  double streamStart = 0;                  // monotonic s
  double lastData = 0;                     // when frames last came
  double prevPoll = -1, prevCaptured = 0;  // the last poll of this stream
  int polls = 0;
  bool unpaced = false;
  double paceStart = 0;
  uint64_t paceBase = 0;
  double nextOpen = 0;       // while closed: the next attempt
  double lastCycleEnd = -1;  // monotonic s of the last cycle handed on
  std::string lastError;     // why it is closed
  bool everOpened = false;
  std::vector<MeterCycle> cycles;
};

// Sets the source up and tries to open the device (a device that is not there yet is
// no error: it gives no-input cycles until it is). 0, or -1 with a message for a name
// that cannot be a PCM.
int alsa_open(AlsaState& a, const std::string& device, double nominalHz, double now, std::string* err);
// Reads what the device has; the cycles that became known, with their age. now is the
// monotonic clock in seconds; messages for the operator go through say.
void alsa_take(AlsaState& a, double now, std::vector<SourceCycle>& out, SourceStats& stats,
               void (*say)(const std::string&));
// How many of the avail frames may be read at a poll at now (the device stamped its
// count at stamp): all of them, or, for a device that grows faster than real time
// between polls (not paced by a clock), what a card at its rate would have delivered
// since then. The first poll of a stream reads at most a quarter second. Feeds the
// capture clock with the pair while the device counts as paced.
long alsa_read_budget(AlsaState& a, long avail, double stamp, double now);
// True during the first seconds of a stream, while the capture clock is being measured.
bool alsa_settling(const AlsaState& a, double now);
std::string alsa_describe(const AlsaState& a);
void alsa_close(AlsaState& a);

}  // namespace tsr
