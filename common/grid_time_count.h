// Grid time from the readings of day files, laid out on the time line as the report lays
// them out: the cycles of every slice from a moment on and their duration, counted
// exactly. A gap in the readings adds nothing.
#pragma once

#include <cstdint>

#include "common/timeline.h"

struct GridTimeCount final : TimelineSink {
  int64_t fromUs = 0;
  uint64_t cycles = 0, durationUs = 0;
  void slice(const Slice& s) override {
    if (s.startUs < fromUs) return;
    cycles += s.cycles;
    durationUs += s.durationUs;
  }
  void slices(int64_t startUs, const uint32_t* c, const uint32_t* us, int n) override {
    for (int k = 0; k < n; ++k) {
      if (startUs + k * SLICE_US < fromUs) continue;
      cycles += c[k];
      durationUs += us[k];
    }
  }
  void span(SpanKind, int64_t, int64_t) override {}
};

// The grid clock's gain over the counted cycles, microseconds.
inline double grid_time_count_gain_us(const GridTimeCount& g, double nominalHz) {
  return grid_time_gain_by_period_us(g.cycles, g.durationUs, double(US_PER_S) / nominalHz);
}
