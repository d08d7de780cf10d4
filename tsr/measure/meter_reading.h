// Which reading the mains meter gives: one window cannot be both quiet and quick.
#pragma once

namespace tsr {

enum MeterReading {
  METER_CLEAN,  // out-of-band tones held down, little noise; a step shows for 6-8 cycles
  METER_FAST,   // a step passes within 3 cycles; about 4 times the noise, no out-of-band rejection
};

// As the command line and the start-up line name them.
constexpr const char* METER_READING_NAMES[] = {"clean", "fast"};

inline const char* meter_reading_name(MeterReading r) { return METER_READING_NAMES[r]; }

}  // namespace tsr
