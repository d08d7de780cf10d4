// The extremes of a run of day-file records in their disk form, gathered sixteen records
// at a time with element-wise minima and maxima over the raw 16-bit words (no per-record
// work), and the sum of their frequencies in the same pass: the loop the whole-file
// readers spend their time in.
#pragma once

#include <cstdint>

#include "common/freq_record.h"

// Periods are ordered by the frequency they stand for: the shortest real period is the
// fastest, and a reading without a value (period 0 or PERIOD_NO_VOLTAGE, frequency 0)
// is slower than every real one.
struct RecordExtremes {
  uint16_t fastest = 0;  // a period without a value only when no record has a real one
  uint16_t slowest = 0;  // a period without a value when any record has one
  // Extremes of the lower and of the upper 16 bits of the tick counts, each on its own.
  uint16_t ticksLowMin = 0, ticksLowMax = 0, ticksHighMin = 0, ticksHighMax = 0;
};

// The frequency of a period in hertz as the whole-file readers add it up: 1000000 / period
// in single precision (the same as the quotient in double precision, rounded), 0 for a
// period without a value.
inline float record_frequency(uint16_t period) {
  return period == 0 || period == PERIOD_NO_VOLTAGE ? 0.0f : 1000000.0f / float(period);
}

// Extremes of n >= 1 records of 6 bytes each.
void record_extremes(const uint8_t* recs, uint32_t n, RecordExtremes* out);
// The same, and in the same pass the sum of record_frequency over the records, added up
// in this order (the same for every host): record i goes into partial sum i mod 8 while
// whole groups of 16 records last, the partial sums are added pairwise
// (((0 + 1) + (2 + 3)) + ((4 + 5) + (6 + 7))), then the records after the last whole
// group one by one.
float record_extremes_and_frequency_sum(const uint8_t* recs, uint32_t n, RecordExtremes* out);
// Whether every record of the run has ticks in [first, last], two tick counts that share
// their upper 16 bits.
bool record_ticks_within(const RecordExtremes& e, uint32_t first, uint32_t last);
