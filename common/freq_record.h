// The day file: one six-byte reading after another, D\yyyymmdd.frq, written by the
// recorder and only read by the programs.
#pragma once

#include <cstdint>

#include "common/time/ticks.h"

// One reading, little-endian and packed as on disk.
#pragma pack(push, 1)
struct FreqRecord {
  uint32_t ticks;     // BIOS ticks since midnight (common/time/ticks.h)
  uint16_t periodUs;  // mains period in microseconds; PERIOD_NO_VOLTAGE when the input was lost
};
#pragma pack(pop)
static_assert(sizeof(FreqRecord) == 6);

constexpr uint16_t PERIOD_NO_VOLTAGE = 0xFFFF;
// The viewer's ticks a second, times 1000: a little fewer than the timer gives.
constexpr uint32_t VIEWER_TICKS_PER_1000_S = 18206;

// Time of day as the viewer and the converter show it (half a second added).
struct ClockTime {
  unsigned hours, minutes, seconds, tenths;
};

// "yyyymmdd.frq" into out (at least 13 bytes); returns out.
char* day_file_name(char* out, uint16_t year, uint8_t month, uint8_t day);
ClockTime ticks_to_clock(uint32_t ticks);
uint32_t clock_to_ticks(uint8_t hours, uint8_t minutes, uint8_t seconds);
double period_to_hz(uint16_t periodUs);  // periodUs != 0
uint16_t hz_to_period(double hz);
int32_t period_to_mhz(uint16_t periodUs);  // periodUs != 0

// Decodes a record from its six bytes on disk (independent of host byte order).
inline FreqRecord freq_record_from_bytes(const uint8_t* b) {
  return FreqRecord{uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24,
                    uint16_t(b[4] | b[5] << 8)};
}
