// The recorder's two frequency thresholds from TIRVA_.INI beside the programs.
#pragma once

#include <cstdint>

#include "common/resident_protocol.h"

struct ThresholdPeriods {
  uint16_t upper = RES_DEFAULT_PARAMS.upperThrPeriod;  // the smaller period; 0: no upper threshold
  uint16_t lower = RES_DEFAULT_PARAMS.lowerThrPeriod;  // 0: no lower threshold
};

// Words 1 and 2 of the settings file over the defaults: a missing file keeps both, a
// short one what it does not reach.
ThresholdPeriods thresholds_from_ini(const uint8_t* bytes, int n);
ThresholdPeriods load_thresholds(const char* iniDosPath);
