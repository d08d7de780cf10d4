/*
 * Turns single cycles into the rate of change of frequency, the grid time and the extremes.
 * live_grid_cycle sums cycles into time slices and hands each finished slice to the rocof window;
 * live_grid_take reads the figures out and restarts only the extremes.
 */
#include "tsr/service/live_grid.h"

namespace tsr {
namespace {

constexpr int64_t SLICE_MS = SLICE_US / 1000;
// A pause longer than both windows: the windows start afresh instead of slice by slice.
constexpr int64_t RESTART_AFTER_MS = 2 * ROCOF_WINDOW_SLICES * SLICE_MS;

void close_slice(LiveGrid& g) {
  double rate;
  if (rocof_add_slice(&g.rocof, g.cycles, g.durationUs, g.fault, &rate)) {
    g.haveRocof = true;
    g.rocofHzPerS = rate;
  } else {
    g.haveRocof = false;
  }
  g.cycles = g.durationUs = 0;
  g.fault = false;
}

}  // namespace

void live_grid_reset(LiveGrid& g, double nominalHz) {
  g = LiveGrid{};
  g.nominalHz = nominalHz;
  rocof_reset(&g.rocof);
}

void live_grid_cycle(LiveGrid& g, int64_t momentMs, bool voltage, uint16_t periodUs) {
  // Rounds down for negative moments too: with 100 ms slices 1234 gives 1200 and -30 gives -100,
  // where a plain remainder would give 0.
  const int64_t slice = momentMs - ((momentMs % SLICE_MS) + SLICE_MS) % SLICE_MS;
  if (g.sliceStartMs == INT64_MIN || slice < g.sliceStartMs || slice - g.sliceStartMs > RESTART_AFTER_MS) {
    rocof_reset(&g.rocof);
    g.haveRocof = false;
    g.cycles = g.durationUs = 0;
    g.fault = false;
    g.sliceStartMs = slice;
  }
  // Slices passed over in a short pause are closed as well, with zero cycles, so the window keeps
  // step with time.
  for (; g.sliceStartMs < slice; g.sliceStartMs += SLICE_MS) close_slice(g);
  if (!voltage || periodUs == 0) {
    g.fault = true;
    return;
  }
  ++g.cycles;
  g.durationUs += periodUs;
  g.gridTimeUs += grid_time_gain_us(1, periodUs, g.nominalHz);
  g.haveGridTime = true;
  // 0 stands for no reading, so the first period is taken as it is.
  if (!g.fastestUs || periodUs < g.fastestUs) g.fastestUs = periodUs;
  if (periodUs > g.slowestUs) g.slowestUs = periodUs;
}

LiveGridFigures live_grid_take(LiveGrid& g) {
  LiveGridFigures f;
  f.haveRocof = g.haveRocof;
  f.rocofHzPerS = g.rocofHzPerS;
  f.haveGridTime = g.haveGridTime;
  f.gridTimeS = g.gridTimeUs / double(US_PER_S);
  f.haveExtremes = g.fastestUs != 0;
  if (f.haveExtremes) {
    f.lowestHz = double(US_PER_S) / g.slowestUs;
    f.highestHz = double(US_PER_S) / g.fastestUs;
  }
  g.fastestUs = g.slowestUs = 0;
  return f;
}

}  // namespace tsr
