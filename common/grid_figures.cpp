#include "common/grid_figures.h"

void rocof_reset(RocofWindow* w) { *w = RocofWindow{}; }

bool rocof_add_slice(RocofWindow* w, uint64_t cycles, uint64_t durationUs, bool fault, double* hzPerS) {
  constexpr int N = 2 * ROCOF_WINDOW_SLICES;
  // The slice that moves from the newer window into the older one, and the one that leaves.
  const int oldest = w->next,
            middle = oldest >= ROCOF_WINDOW_SLICES ? oldest - ROCOF_WINDOW_SLICES : oldest + ROCOF_WINDOW_SLICES;
  w->olderCycles += w->cycles[middle] - w->cycles[oldest];
  w->olderUs += w->durationUs[middle] - w->durationUs[oldest];
  w->newerCycles += cycles - w->cycles[middle];
  w->newerUs += durationUs - w->durationUs[middle];
  w->cycles[w->next] = cycles;
  w->durationUs[w->next] = durationUs;
  w->next = w->next + 1 == N ? 0 : w->next + 1;
  w->validRun = fault || cycles == 0 ? 0 : w->validRun < N ? w->validRun + 1 : N;  // a recorder runs for years
  if (w->validRun < N) return false;
  const double window_s = double(ROCOF_WINDOW_SLICES * SLICE_US) / double(US_PER_S);
  // One division: c1/d1 - c0/d0 = (c1 d0 - c0 d1) / (d0 d1).
  const double c0 = double(w->olderCycles), d0 = double(w->olderUs), c1 = double(w->newerCycles),
               d1 = double(w->newerUs);
  *hzPerS = (c1 * d0 - c0 * d1) * double(US_PER_S) / (d0 * d1) / window_s;
  return true;
}
