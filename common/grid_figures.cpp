#include "common/grid_figures.h"

void rocof_reset(RocofWindow* w) { *w = RocofWindow{}; }

bool rocof_add_slice(RocofWindow* w, uint64_t cycles, uint64_t durationUs, bool fault, double* hzPerS) {
  constexpr int N = 2 * ROCOF_WINDOW_SLICES;
  w->cycles[w->next] = cycles;
  w->durationUs[w->next] = durationUs;
  w->next = (w->next + 1) % N;
  w->validRun = fault || cycles == 0 ? 0 : w->validRun + 1;
  if (w->validRun < N) return false;
  uint64_t c[2] = {}, d[2] = {};
  for (int k = 0; k < N; ++k) {  // w->next is the oldest slice
    const int at = (w->next + k) % N, half = k / ROCOF_WINDOW_SLICES;
    c[half] += w->cycles[at];
    d[half] += w->durationUs[at];
  }
  const double window_s = double(ROCOF_WINDOW_SLICES * SLICE_US) / double(US_PER_S);
  *hzPerS = (cycles_hz(c[1], d[1]) - cycles_hz(c[0], d[0])) / window_s;
  return true;
}
