// Simulated mains, deterministic for a seed: a slow drift around 50 Hz, measurement
// noise, now and then a dip below 49.2 Hz (about every half hour on average) and, rarely
// (about every six hours), a loss of the input voltage for up to a minute.
#pragma once

#include <cstdint>

#include "tsr/rules.h"

namespace tsr {

struct SimState {
  uint64_t rng = 0;
  bool haveSpare = false;
  double spare = 0;
  double driftFastHz = 0, driftSlowHz = 0;
  // A dip: falling for fallCycles, holding for holdCycles, then recovering.
  int dipPhase = 0;  // 0 none, 1 falling, 2 holding, 3 recovering
  uint32_t dipCycle = 0, fallCycles = 0, holdCycles = 0;
  double dipDepthHz = 0, dipHz = 0, recoverFactor = 0;
  uint32_t lossCycles = 0;  // left of a voltage loss
};

void sim_init(SimState& s, uint64_t seed);
// The measurement of the next 20 ms cycle.
Sample sim_next(SimState& s);

}  // namespace tsr
