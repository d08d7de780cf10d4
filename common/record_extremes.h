// The extremes of a run of day-file records in their disk form, gathered sixteen records
// at a time with element-wise minima and maxima over the raw 16-bit words (no per-record
// work, no shuffles): the loop the whole-file readers spend their time in.
#pragma once

#include <cstdint>

// Periods are ordered by the frequency they stand for: the shortest real period is the
// fastest, and a reading without a value (period 0 or PERIOD_NO_VOLTAGE, frequency 0)
// is slower than every real one.
struct RecordExtremes {
  uint16_t fastest = 0;  // a period without a value only when no record has a real one
  uint16_t slowest = 0;  // a period without a value when any record has one
  // Extremes of the lower and of the upper 16 bits of the tick counts, each on its own.
  uint16_t ticksLowMin = 0, ticksLowMax = 0, ticksHighMin = 0, ticksHighMax = 0;
};

// Extremes of n >= 1 records of 6 bytes each.
void record_extremes(const uint8_t* recs, uint32_t n, RecordExtremes* out);
// The same, and in the same pass the sum of valueOfPeriod[period] over the records (a
// table of 65536 entries), added up in several partial sums.
float record_extremes_and_sum(const uint8_t* recs, uint32_t n, const float* valueOfPeriod, RecordExtremes* out);
// Whether every record of the run has ticks in [first, last], two tick counts that share
// their upper 16 bits.
bool record_ticks_within(const RecordExtremes& e, uint32_t first, uint32_t last);
