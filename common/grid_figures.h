// Figures of the grid that both the report and the recorder's live metrics give, from
// mains cycles gathered into short slices of time (a count and their summed duration):
// the rate of change of frequency over 500 ms and the grid time deviation.
#pragma once

#include <cstdint>

constexpr int64_t US_PER_S = 1000000;
constexpr int64_t SLICE_US = 100000;    // the slices the figures are fed: 100 ms
constexpr int ROCOF_WINDOW_SLICES = 5;  // 500 ms

// Frequency of cycles that lasted durationUs in all; 0 when there are none.
inline double cycles_hz(uint64_t cycles, uint64_t durationUs) {
  return durationUs ? double(cycles) * double(US_PER_S) / double(durationUs) : 0.0;
}

// How far a grid clock that counts these cycles runs ahead of real time: each cycle
// moves it by the nominal period while real time moves by the cycle's own, so the
// integral of (f - fn) / fn over the cycles is cycles / fn - duration. Microseconds.
inline double grid_time_gain_us(uint64_t cycles, uint64_t durationUs, double nominalHz) {
  return double(cycles) * (double(US_PER_S) / nominalHz) - double(durationUs);
}
// The same with the nominal period (US_PER_S / nominalHz) worked out once by the caller.
// The counts go through signed integers: the same values, converted in one instruction.
inline double grid_time_gain_by_period_us(uint64_t cycles, uint64_t durationUs, double nominalPeriodUs) {
  return double(int64_t(cycles)) * nominalPeriodUs - double(int64_t(durationUs));
}

// RoCoF over a 500 ms window: the mean frequency of the latest 500 ms against that of the
// 500 ms before, over the 0.5 s between their centres, given slice by slice. A slice
// without cycles or with a fault (no voltage, readings missing) voids the windows it is in.
struct RocofWindow {
  uint64_t cycles[2 * ROCOF_WINDOW_SLICES] = {};
  uint64_t durationUs[2 * ROCOF_WINDOW_SLICES] = {};
  // Sums of the older and the newer window, kept as the ring turns (unsigned arithmetic:
  // what is taken off was added before).
  uint64_t olderCycles = 0, olderUs = 0, newerCycles = 0, newerUs = 0;
  int validRun = 0;  // consecutive good slices up to the latest, at most both windows'
  int next = 0;      // ring position of the next slice
};

void rocof_reset(RocofWindow* w);
// The RoCoF of the cycles and duration of the older and of the newer window as a quotient
// before its one division: c1/d1 - c0/d0 = (c1 d0 - c0 d1) / (d0 d1), scaled to Hz/s.
struct RocofQuotient {
  double num, den;
};
constexpr double ROCOF_WINDOW_S = double(ROCOF_WINDOW_SLICES * SLICE_US) / double(US_PER_S);
inline RocofQuotient rocof_quotient(uint64_t olderCycles, uint64_t olderUs, uint64_t newerCycles, uint64_t newerUs) {
  // Through signed integers (sums of half a second fit): the same values, converted faster.
  const double c0 = double(int64_t(olderCycles)), d0 = double(int64_t(olderUs)), c1 = double(int64_t(newerCycles)),
               d1 = double(int64_t(newerUs));
  return {(c1 * d0 - c0 * d1) * double(US_PER_S), d0 * d1};
}
inline double rocof_of(RocofQuotient q) { return q.num / q.den / ROCOF_WINDOW_S; }
inline double rocof_of_windows(uint64_t olderCycles, uint64_t olderUs, uint64_t newerCycles, uint64_t newerUs) {
  return rocof_of(rocof_quotient(olderCycles, olderUs, newerCycles, newerUs));
}
// Adds the latest 100 ms slice; true with the RoCoF in Hz/s in *hzPerS when both windows
// are whole. In line: the report hands it every slice of a month.
inline bool rocof_add_slice(RocofWindow* w, uint64_t cycles, uint64_t durationUs, bool fault, double* hzPerS) {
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
  *hzPerS = rocof_of_windows(w->olderCycles, w->olderUs, w->newerCycles, w->newerUs);
  return true;
}
