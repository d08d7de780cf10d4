// Where the recorder's measurements come from: "sim[:PROFILE][:SEED]" or
// "replay:FILE[:SPEED]".
#pragma once

#include <cstdint>
#include <string>

#include "tsr/replay_source.h"
#include "tsr/sim_source.h"

namespace tsr {

constexpr uint64_t kDefaultSeed = 1;

struct SourceSpec {
  enum Kind { SIM, REPLAY } kind = SIM;
  SimProfile profile = GRID_CE;
  uint64_t seed = kDefaultSeed;
  std::string file;
  double speed = 1.0;  // replay: 1 is real time, up to kMaxReplaySpeed
};
constexpr double kMaxReplaySpeed = 100000.0;

// Parses "sim[:PROFILE][:SEED]" (PROFILE stress or gb) or "replay:FILE[:SPEED]" into spec:
// 0, or -1 for text that is not a source.
int source_parse(const std::string& text, SourceSpec& spec);

struct Source {
  SourceSpec spec;
  SimState sim;
  ReplayState replay;
};

int source_open(Source& s, const SourceSpec& spec, std::string* err);
// The measurement of the cycle that starts msOfDay after local midnight.
Sample source_next(Source& s, uint32_t msOfDay);
// "simulated Continental European mains (seed 1)", "replay of FILE at 10x".
std::string source_describe(const SourceSpec& spec);

}  // namespace tsr
