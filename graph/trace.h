// The frequency trace across the 600 columns and the extremes line above the plot.
#pragma once

#include <cstdint>

enum : uint8_t {
  BAND_BELOW = 1,
  BAND_WITHIN = 2,
  BAND_ABOVE = 4,
  ZONE_BELOW = 0x10,
  ZONE_INSIDE = 0x20,
  ZONE_ABOVE = 0x40,
};

uint8_t frequency_band(float f);  // against the two limits
uint8_t row_zone(int32_t y);      // against the plot rows

// The extremes line texts (for tests): "Fmax=... Fmin=..." and the dates under it.
void format_extremes(char* line, int lineSize, char* dates, int datesSize);
void draw_extremes();
// The extremes line, then the trace from the column table.
void draw_trace();
