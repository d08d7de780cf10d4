// The mains cycles behind the readings of day files, laid out on one time line and
// gathered into 100 ms slices.
//
// A reading is the period of the cycle that ended when it was recorded; the recorder
// leaves out the cycles that were not due or differed too little from the last recorded
// one, so those are taken as lasting the last recorded period. The BIOS tick of a
// reading only says in which 54.9 ms its cycle ended, so the ends are counted on from the
// periods themselves and kept within their ticks: a reading whose cycle follows the last
// one directly ends one period later (moved into its tick when the sum of periods drifts
// from the clock); where the ticks say that more time went by, the left-out cycles of the
// last period are put in between, as few as bring the end into its tick. A cycle that
// starts the count afresh is put at the start of its tick, the earliest it can have
// ended: each later tick can only move the count on, so with a reading every cycle the
// ends come within microseconds of the true ones after a few ticks.
// A silence longer than the recorder's rules allow is readings missing; from a reading of
// lost voltage until the next real one there is no voltage.
#pragma once

#include <cstdint>

#include "common/grid_figures.h"
#include "common/resident_protocol.h"
#include "common/time/ticks.h"

enum : uint8_t { SLICE_NO_VOLTAGE = 1, SLICE_MISSING = 2 };

struct Slice {
  int64_t startUs = 0;  // standard time, microseconds since 1970
  uint64_t cycles = 0;  // cycles that ended within the slice
  uint64_t durationUs = 0;
  uint8_t flags = 0;  // SLICE_NO_VOLTAGE, SLICE_MISSING: some of it had them
};

enum class SpanKind : uint8_t { NoVoltage, Missing };

struct TimelineSink {
  virtual void slice(const Slice& s) = 0;
  // Whole slices one after another without a flag, as dense readings fill them: the
  // cycles and duration of each, the first one starting at startUs.
  virtual void slices(int64_t startUs, const uint32_t* cycles, const uint32_t* durationUs, int n) {
    for (int k = 0; k < n; ++k) slice(Slice{startUs + k * SLICE_US, cycles[k], durationUs[k], 0});
  }
  // Spans come in time order, each before the slices it touches are complete.
  virtual void span(SpanKind kind, int64_t fromUs, int64_t toUs) = 0;
  virtual ~TimelineSink() = default;
};

// What the recorder's rules allow between two readings.
struct HoldRule {
  uint32_t dueCycles = 1;  // the longest recording interval, cycles
  bool skipsLike = false;  // a deviation is set: like readings are not recorded
};
// The rule of the recorder's parameters; where they are not known (no settings file), a
// silence up to LIKE_READINGS_HOLD_US is taken as like readings left out.
HoldRule hold_rule_of(const ResidentParams& p, bool known);

struct Timeline {
  TimelineSink* sink = nullptr;
  HoldRule rule;
  uint16_t nominalPeriodUs = 20000;
  uint16_t lowPeriodUs = 0, highPeriodUs = 0xFFFF;  // the thresholds' periods, in order
  int64_t dayStartUs = 0;
  bool anchor = false;  // endUs is the end of a real cycle
  bool inLoss = false;
  int64_t endUs = 0;  // end of the last cycle laid out (or where the time line stands)
  uint16_t heldUs = 0;
  int64_t lossFromUs = 0;
  Slice current;
  // The tick window of the last reading's ticks, [lo, hi).
  uint32_t windowTicks = UINT32_MAX;
  int64_t windowDayUs = INT64_MIN, windowLoUs = 0, windowHiUs = 0;
  // Cycles laid out since the caller last cleared them, by the thresholds.
  uint64_t cyclesInside = 0, cyclesOutside = 0;
};

constexpr int64_t US_PER_DAY = 86400 * US_PER_S;
// Where the rules let like readings out (or are not known), a steady frequency may go
// unrecorded for minutes; a silence longer than this is readings missing all the same.
constexpr int64_t LIKE_READINGS_HOLD_US = 300 * US_PER_S;

void timeline_begin(Timeline* t, TimelineSink* sink, int64_t startUs, HoldRule rule, uint16_t nominalPeriodUs);
// The readings that follow are stamped on the day that starts at dayStartUs.
void timeline_day(Timeline* t, int64_t dayStartUs);
void timeline_reading(Timeline* t, uint32_t ticks, uint16_t periodUs);
// The same for n records in their disk form; returns how many had lost voltage.
uint64_t timeline_readings(Timeline* t, const uint8_t* recs, uint32_t n);
// Lays out the time up to endUs and hands out every slice that starts before it.
void timeline_end(Timeline* t, int64_t endUs);
