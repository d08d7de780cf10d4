// TIRVA_.INI: eighteen 16-bit words, read at start and written at exit; the first
// seven are the recorder's parameters. Also the 14-byte network status record.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct Settings {
  // The recorder's parameters (ResidentParams).
  uint16_t deviationUs;
  uint16_t upperThrPeriod;
  uint16_t lowerThrPeriod;
  uint16_t rateOutCycles;
  uint16_t rateInCycles;
  int16_t calibrationUs;
  uint16_t noiseCutUs;
  // The service program's own.
  uint16_t linesPerSheet;
  uint16_t askNextSheet;
  uint16_t tableRefreshSec;
  uint16_t spare1, spare2, spare3, spare4;
  uint16_t filterMaxPeriod;
  uint16_t filterMinPeriod;
  uint16_t lanSupport;
  uint16_t netPollTicks;
};

struct NetStatus {
  uint16_t period;
  uint16_t noInput;
  uint16_t status;
  uint8_t minute, hour, hundredths, second;
  uint16_t year;
  uint8_t day, month;
};
#pragma pack(pop)
static_assert(sizeof(Settings) == 36);
static_assert(sizeof(NetStatus) == 14);

void settings_defaults(Settings* s);
void settings_load();
void settings_save();
