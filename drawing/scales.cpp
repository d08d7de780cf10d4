/*
 * Picks axis steps by trying round values from the smallest up and taking the first that leaves
 * few enough intervals. The frequency axis also widens its range outwards to whole steps.
 */
#include "drawing/scales.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr uint32_t TIME_STEPS[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 10800, 21600, 43200};

// Integer division cuts towards zero, so negative values are shifted first: -7 with step 5 gives
// -11 / 5 * 5 = -10, not -5.
int64_t floor_to(int64_t v, int64_t step) { return (v >= 0 ? v : v - step + 1) / step * step; }
int64_t ceil_to(int64_t v, int64_t step) { return -floor_to(-v, step); }

}  // namespace

uint32_t time_step_seconds(uint32_t spanSeconds) {
  for (uint32_t step : TIME_STEPS)
    if (spanSeconds / step <= MAX_TIME_LABELS) return step;
  return TIME_STEPS[std::size(TIME_STEPS) - 1];
}

FrequencyScale frequency_scale(int64_t lowMhz, int64_t highMhz) {
  if (highMhz < lowMhz) std::swap(lowMhz, highMhz);
  if (highMhz - lowMhz < MIN_FREQUENCY_SPAN_MHZ) {
    int64_t mid = (lowMhz + highMhz) / 2;
    lowMhz = mid - MIN_FREQUENCY_SPAN_MHZ / 2;
    highMhz = mid + MIN_FREQUENCY_SPAN_MHZ / 2;
  }
  // A little room above and below, so the trace does not run along the frame.
  int64_t margin = (highMhz - lowMhz) / 20;
  lowMhz -= margin;
  highMhz += margin;
  FrequencyScale s;
  for (int64_t power = 1;; power *= 10) {
    for (int64_t m : {1, 2, 5}) {
      int64_t step = m * power;
      int64_t bottom = floor_to(lowMhz, step), top = ceil_to(highMhz, step);
      // For 49950 to 50050 the margin makes it 49945 to 50055. Step 10 needs 12 intervals, too
      // many; step 20 runs from 49940 to 50060 in 6 and is taken, with 2 decimals.
      if ((top - bottom) / step > MAX_FREQUENCY_LABELS) continue;
      s.stepMhz = step;
      s.bottomMhz = bottom;
      s.topMhz = top;
      s.decimals = step >= 1000 ? 0 : step >= 100 ? 1 : step >= 10 ? 2 : 3;
      return s;
    }
  }
}
