// Round steps for the two axes of a drawing.
#pragma once

#include <cstdint>

// Seconds between two time labels: the smallest round step (1, 2, 5, 10, 15, 30 s,
// 1, 2, 5, 10, 15, 30 min, 1, 2, 3, 6, 12 h) that leaves at most MAX_TIME_LABELS
// intervals over the span.
constexpr int MAX_TIME_LABELS = 12;
uint32_t time_step_seconds(uint32_t spanSeconds);

// The frequency axis in millihertz: round bottom and top around the values to show, a
// step of 1, 2 or 5 times a power of ten between labels, and the decimals its labels need.
struct FrequencyScale {
  int64_t bottomMhz = 0, topMhz = 0, stepMhz = 1;
  int decimals = 3;
};
constexpr int MAX_FREQUENCY_LABELS = 8;
constexpr int64_t MIN_FREQUENCY_SPAN_MHZ = 20;  // a flat trace still gets a readable axis
FrequencyScale frequency_scale(int64_t lowMhz, int64_t highMhz);
