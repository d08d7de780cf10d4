// The grid figures of the live cycles for the metrics page: the RoCoF over 500 ms and the
// grid time deviation since the recorder started, with the arithmetic the report uses
// (common/grid_figures.h), and the lowest and highest reading since the page was last
// read, so a scrape every 15 s still sees a dip of a few cycles.
#pragma once

#include <cstdint>

#include "common/grid_figures.h"

namespace tsr {

struct LiveGrid {
  double nominalHz = 50;
  int64_t sliceStartMs = INT64_MIN;  // the 100 ms slice being filled; INT64_MIN: none yet
  uint64_t cycles = 0, durationUs = 0;
  bool fault = false;  // the slice had a cycle without voltage
  RocofWindow rocof;
  bool haveRocof = false;
  double rocofHzPerS = 0;
  bool haveGridTime = false;
  double gridTimeUs = 0;
  uint16_t fastestUs = 0, slowestUs = 0;  // since the last take; 0: no reading
};

struct LiveGridFigures {
  bool haveRocof = false;
  double rocofHzPerS = 0;
  bool haveGridTime = false;
  double gridTimeS = 0;
  bool haveExtremes = false;
  double lowestHz = 0, highestHz = 0;
};

void live_grid_reset(LiveGrid& g, double nominalHz);
// One cycle that ended at momentMs (standard time); its calibrated period, or no voltage.
void live_grid_cycle(LiveGrid& g, int64_t momentMs, bool voltage, uint16_t periodUs);
// The figures now; the extremes start afresh.
LiveGridFigures live_grid_take(LiveGrid& g);

}  // namespace tsr
