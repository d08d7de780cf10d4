// A recording of a line input (WAV, FLAC and whatever libsndfile reads) measured as
// fast as the machine allows; its cycles carry the recording's own moments.
#pragma once

#include <sndfile.h>

#include <string>
#include <vector>

#include "tsr/measure/mains_meter.h"
#include "tsr/measure/source_cycle.h"

namespace tsr {

struct AudioState {
  SNDFILE* file = nullptr;
  int channels = 1;
  double rate = 0;      // as the file says
  double trueRate = 0;  // with the known clock error
  double frames = 0;
  double startEpoch = 0;  // moment of the first sample
  MainsMeter meter;
  std::vector<float> frameBuf, mono;
  std::vector<MeterCycle> cycles;
  bool ended = false;
};

// Opens the recording; startEpoch < 0: its modification time minus its length.
// 0, or -1 with a message.
int audio_open(AudioState& a, const std::string& path, double startEpoch, double ratePpm, double nominalHz,
               std::string* err);
// The cycles of the next stretch of the recording; nothing more once it ended.
void audio_take(AudioState& a, std::vector<SourceCycle>& out, SourceStats& stats);
void audio_close(AudioState& a);

}  // namespace tsr
