// What the report takes from the recorder's settings in TIRVA_.INI beside the programs.
#pragma once

#include <cstdint>

#include "common/resident_protocol.h"
#include "common/timeline.h"

struct RecorderRules {
  bool known = false;  // the settings file was there
  ResidentParams params = RES_DEFAULT_PARAMS;
};

// The parameters over the defaults from the first bytes of the settings file.
RecorderRules recorder_rules_from_bytes(const uint8_t* bytes, int n);
RecorderRules recorder_rules_load(const char* iniDosPath);
// How long a reading holds: without the file the rules are not known, and a silence up to
// LIKE_READINGS_HOLD_US is taken as like readings left out.
HoldRule recorder_hold_rule(const RecorderRules& r);
