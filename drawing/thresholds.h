// The recorder's two frequency thresholds and its recording rates from TIRVA_.INI beside
// the programs.
#pragma once

#include <cstdint>

#include "common/resident_protocol.h"

struct ThresholdPeriods {
  uint16_t upper = RES_DEFAULT_PARAMS.upperThrPeriod;  // the smaller period; 0: no upper threshold
  uint16_t lower = RES_DEFAULT_PARAMS.lowerThrPeriod;  // 0: no lower threshold
  uint16_t rateInCycles = RES_DEFAULT_PARAMS.rateInCycles, rateOutCycles = RES_DEFAULT_PARAMS.rateOutCycles;
  uint16_t deviationUs = RES_DEFAULT_PARAMS.deviationUs;
  bool known = false;  // a settings file was there
};

// How long readings may stop before the drawing says there were none: a few of the
// slower recording interval, at least MIN_SILENCE_SECONDS; where a deviation lets like
// readings out, or the rules are not known, as long as the report holds a steady
// frequency unrecorded.
uint32_t silence_seconds(const ThresholdPeriods& t);

// Words 1 to 4 of the settings file over the defaults: a missing file keeps both, a
// short one what it does not reach.
ThresholdPeriods thresholds_from_ini(const uint8_t* bytes, int n);
ThresholdPeriods load_thresholds(const char* iniDosPath);
