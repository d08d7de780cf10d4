// Dense day-file readings laid out as mains cycles sixteen at a time, for the readers that
// place every cycle on the time line (the report, the recorder's grid time).
//
// The rule is the one for a reading whose cycle follows the last one directly: it is one
// cycle that ends its period after the last end, kept within the window of its tick —
// moved to the window's start when it would end early (by less than half the last
// period), to the window's last microsecond when late. A block stops before the first
// reading that needs more than that: a period without a value, a cycle so early that
// left-out cycles go before it, a late end that would not move on from the last one, or
// ticks outside the CYCLE_BLOCK_TICKS from the first reading's (or among the day's last
// ones, which end at midnight).
#pragma once

#include <cstdint>

constexpr int CYCLE_BLOCK_RECORDS = 16;
constexpr uint32_t CYCLE_BLOCK_TICKS = 7;
// The cycles are also counted at moments a step apart (the ends of slices of time): no
// block spans more than this many of them when the step is at least CYCLE_BLOCK_MIN_STEP_US.
constexpr int CYCLE_BLOCK_CUTS = 8;
constexpr int64_t CYCLE_BLOCK_MIN_STEP_US = 70000;

// What a block counts beside the ends: the cycles before each cut at firstCutUs + k *
// cutStepUs (k = 0, 1, ...), and those whose period lies in a band.
struct CycleCounts {
  int64_t firstCutUs;                               // after the last end
  int64_t cutStepUs;                                // at least CYCLE_BLOCK_MIN_STEP_US
  uint32_t bandLowUs = 0, bandSpanUs = UINT32_MAX;  // low <= period <= low + span
};

struct CycleBlock {
  int64_t baseUs = 0;  // the start of the first reading's tick window
  int taken = 0;       // readings laid out, from the first
  // Each taken reading's cycle end from baseUs, in order; INT32_MAX after the taken ones.
  int32_t endUs[CYCLE_BLOCK_RECORDS];
  uint32_t periodUs[CYCLE_BLOCK_RECORDS];  // each taken reading's period
  // The periods of the taken readings up to and including each.
  uint32_t periodSumUs[CYCLE_BLOCK_RECORDS];
  // The cuts up to the last taken end, and how many taken cycles end before each.
  int cuts = 0;
  int before[CYCLE_BLOCK_CUTS];
  int inBand = 0;  // taken readings whose periods lie in the band
  // The last taken reading's end (from baseUs) and period, where the next block goes on.
  int32_t lastEndUs = 0;
  uint32_t lastPeriodUs = 0;
};

// Lays out the first readings of CYCLE_BLOCK_RECORDS records in their disk form, after a
// cycle that ended at endUs and lasted heldUs, on the day that starts at dayStartUs
// (microseconds on one line).
void cycle_block(const uint8_t* recs, int64_t dayStartUs, int64_t endUs, uint16_t heldUs, CycleCounts counts,
                 CycleBlock* out);
// The same one reading at a time: what hosts without wide vectors run.
void cycle_block_plain(const uint8_t* recs, int64_t dayStartUs, int64_t endUs, uint16_t heldUs, CycleCounts counts,
                       CycleBlock* out);

// Blocks one after another from recs (maxBlocks whole blocks), each from the last cycle of
// the one before and its cuts on from there, until one takes fewer than all its readings:
// the blocks filled in out.
int cycle_blocks(const uint8_t* recs, int maxBlocks, int64_t dayStartUs, int64_t endUs, uint16_t heldUs,
                 CycleCounts counts, CycleBlock* out);

// The versions of cycle_block this host runs, the widest first and the plain loop last;
// nullptr past the last. Each lays out a block the same.
using CycleBlockKernel = void (*)(const uint8_t*, int64_t, int64_t, uint16_t, CycleCounts, CycleBlock*);
CycleBlockKernel cycle_block_kernel(int k);

// The summed periods of the first n taken readings.
inline uint32_t cycle_block_period_sum(const CycleBlock& b, int n) { return n > 0 ? b.periodSumUs[n - 1] : 0; }
