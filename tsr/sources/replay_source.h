// Replay of an existing day file as the mains: the readings follow each other at the
// pace of their ticks, speed times faster than real time, from the first record on and
// again from the start after the last. Each record holds until the next one is due.
#pragma once

#include <string>
#include <vector>

#include "common/freq_record.h"
#include "tsr/measure/sample.h"

namespace tsr {

struct ReplayState {
  std::vector<FreqRecord> recs;  // without period 0, which no working recorder gives
  double speed = 1.0;
  double fileMs = 0;  // position in the file's time of day
  size_t index = 0;
};

// Decodes a day file image; whole records only.
std::vector<FreqRecord> replay_decode(const uint8_t* bytes, size_t n);
// 0, or -1 with a message when the file cannot be read or holds no reading.
int replay_open(ReplayState& s, const std::string& path, double speed, std::string* err);
void replay_start(ReplayState& s, std::vector<FreqRecord> recs, double speed);
Sample replay_next(ReplayState& s);

}  // namespace tsr
