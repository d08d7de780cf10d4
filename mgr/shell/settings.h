// TIRVA_.INI (Settings), read at start and written at exit, and the 14-byte network
// status record.
#pragma once

#include <cstdint>

#include "common/resident_protocol.h"

#pragma pack(push, 1)
struct NetStatus {
  uint16_t period;
  uint16_t noInput;
  uint16_t status;  // the recorder's status word
  uint8_t minute, hour, hundredths, second;
  uint16_t year;
  uint8_t day, month;
};
#pragma pack(pop)
static_assert(sizeof(NetStatus) == 14);

void settings_defaults(Settings* s);
void settings_load();
void settings_save();
