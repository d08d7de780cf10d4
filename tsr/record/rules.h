// When a measured period becomes a reading in the day file.
//
// Every 20 ms mains cycle brings one Sample. The rules, in this order:
//  1. Calibration: the period plus calibrationUs, held within 1..FFFEh.
//  2. Input voltage lost: PERIOD_NO_VOLTAGE is recorded once, when the loss is first
//     seen; nothing more until the voltage returns.
//  3. Noise cut: the filtered period follows the calibrated one only when they differ
//     by noiseCutUs or more; smaller changes are noise and leave it where it was.
//  4. The first reading (after start, after recording was switched on, on a new day and
//     after the voltage returned) is recorded at once.
//  5. Otherwise a reading is due every rate cycles, counted from the previous due cycle:
//     rateInCycles while the filtered period lies between the two thresholds (limits
//     included, in whichever order they were set), rateOutCycles outside. A rate of 0
//     counts as 1, every cycle.
//  6. A due reading is recorded when it differs from the last recorded one by
//     deviationUs or more (deviation 0: every due reading).
#pragma once

#include <cstdint>

#include "tsr/measure/sample.h"
#include "tsr/record/params.h"

namespace tsr {

struct RuleState {
  bool haveFiltered = false;
  uint16_t filteredUs = 0;
  bool haveLast = false;  // false: the next reading goes in at once
  uint16_t lastRecordedUs = 0;
  uint32_t cyclesSinceDue = 0;
  bool inLoss = false;  // PERIOD_NO_VOLTAGE already recorded for this loss
};

uint16_t calibrated_period(uint16_t periodUs, int16_t calibrationUs);
// Applies the rules to one cycle; true with the period to record when it is recorded.
bool rules_cycle(RuleState& s, const ResidentParams& p, const Sample& in, uint16_t* recordUs);
// The next reading is recorded at once.
void rules_restart(RuleState& s);

}  // namespace tsr
