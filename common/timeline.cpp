#include "common/timeline.h"

#include <algorithm>

#include "common/cycle_block.h"
#include "common/freq_record.h"
#include "common/time/ticks.h"

namespace {

constexpr int64_t TICK_ROUNDING_US = 2 * 54925;  // two ticks: a reading late in its tick and the next early

int64_t hold_limit_us(const Timeline* t) {
  const int64_t period = t->heldUs ? t->heldUs : t->nominalPeriodUs;
  const int64_t rules = int64_t(t->rule.dueCycles) * period + TICK_ROUNDING_US;
  return t->rule.skipsLike ? std::max(rules, LIKE_READINGS_HOLD_US) : rules;
}

void hand_out(Timeline* t) {
  t->sink->slice(t->current);
  t->current = Slice{t->current.startUs + SLICE_US};
}

// Hands out every slice that ends at or before us.
void advance_to(Timeline* t, int64_t us) {
  while (us >= t->current.startUs + SLICE_US) hand_out(t);
}

void add_cycles(Timeline* t, uint64_t n, uint16_t periodUs, int64_t firstEndUs) {
  const bool inside = periodUs >= t->lowPeriodUs && periodUs <= t->highPeriodUs;
  (inside ? t->cyclesInside : t->cyclesOutside) += n;
  for (uint64_t j = 0; j < n; ++j) {
    advance_to(t, firstEndUs + int64_t(j) * periodUs);
    ++t->current.cycles;
    t->current.durationUs += periodUs;
  }
}

void mark(Timeline* t, SpanKind kind, int64_t fromUs, int64_t toUs) {
  if (toUs <= fromUs) return;
  t->sink->span(kind, fromUs, toUs);
  const uint8_t flag = kind == SpanKind::NoVoltage ? SLICE_NO_VOLTAGE : SLICE_MISSING;
  advance_to(t, fromUs);
  t->current.flags |= flag;
  while (toUs > t->current.startUs + SLICE_US) {
    hand_out(t);
    t->current.flags |= flag;
  }
}

// The left-out cycles of the held period from the last end up to about untilUs; false
// when the silence is longer than the rules allow (readings missing, marked as such).
bool hold_until(Timeline* t, int64_t untilUs) {
  const int64_t silence = untilUs - t->endUs;
  if (silence > hold_limit_us(t)) {
    mark(t, SpanKind::Missing, t->endUs, untilUs);
    t->endUs = untilUs;
    return false;
  }
  if (silence <= 0) return true;
  const int64_t n = (silence + t->heldUs - 1) / t->heldUs;
  add_cycles(t, uint64_t(n), t->heldUs, t->endUs + t->heldUs);
  t->endUs += n * t->heldUs;
  return true;
}

// The window of a tick count, kept while readings share it.
inline void tick_window(Timeline* t, uint32_t ticks) {
  if (ticks == t->windowTicks && t->dayStartUs == t->windowDayUs) return;
  t->windowTicks = ticks;
  t->windowDayUs = t->dayStartUs;
  t->windowLoUs = t->dayStartUs + tick_start_us(ticks);
  t->windowHiUs = t->dayStartUs + tick_end_us(ticks);
}

}  // namespace

HoldRule hold_rule_of(const ResidentParams& p, bool known) {
  HoldRule h;
  const uint32_t in = std::max<uint32_t>(p.rateInCycles, 1), out = std::max<uint32_t>(p.rateOutCycles, 1);
  h.dueCycles = std::max(in, out);
  h.skipsLike = !known || p.deviationUs > 0;
  return h;
}

void timeline_begin(Timeline* t, TimelineSink* sink, int64_t startUs, HoldRule rule, uint16_t nominalPeriodUs) {
  *t = Timeline{};
  t->sink = sink;
  t->rule = rule;
  t->nominalPeriodUs = nominalPeriodUs;
  t->dayStartUs = startUs;
  t->endUs = startUs;
  t->current.startUs = startUs - ((startUs % SLICE_US) + SLICE_US) % SLICE_US;
}

void timeline_day(Timeline* t, int64_t dayStartUs) { t->dayStartUs = dayStartUs; }

void timeline_reading(Timeline* t, uint32_t ticks, uint16_t periodUs) {
  if (periodUs == 0) return;  // no working recorder writes it: nothing known
  tick_window(t, ticks);
  const int64_t lo = t->windowLoUs, hi = t->windowHiUs;
  if (periodUs == PERIOD_NO_VOLTAGE) {
    if (t->inLoss) return;
    if (t->anchor && t->dayStartUs == t->windowDayUs) {
      hold_until(t, lo);
    } else if (lo - t->endUs > hold_limit_us(t)) {
      mark(t, SpanKind::Missing, t->endUs, lo);
    }
    t->lossFromUs = std::max(t->endUs, lo);
    t->inLoss = true;
    t->anchor = false;
    return;
  }
  int64_t end;
  if (t->inLoss) {
    end = std::max(lo, t->lossFromUs + periodUs);
    mark(t, SpanKind::NoVoltage, t->lossFromUs, end - periodUs);
    t->inLoss = false;
  } else if (!t->anchor) {
    end = std::max(lo, t->endUs + periodUs);
    if (end - periodUs - t->endUs > hold_limit_us(t)) mark(t, SpanKind::Missing, t->endUs, end - periodUs);
  } else {
    const int64_t direct = t->endUs + periodUs;
    if (direct >= lo - t->heldUs / 2) {
      end = std::clamp(direct, lo, hi - 1);
      if (end <= t->endUs) end = direct;  // ticks that went back: count on
    } else if (hold_until(t, lo - periodUs)) {
      end = std::clamp(t->endUs + periodUs, lo, hi - 1);
    } else {
      end = lo;
    }
  }
  add_cycles(t, 1, periodUs, end);
  t->endUs = end;
  t->heldUs = periodUs;
  t->anchor = true;
}

namespace {

// Blocks of readings laid out in one call.
constexpr int BLOCKS_AT_ONCE = 32;
// Whole slices gathered before they go out together.
constexpr int WHOLE_SLICES = 256;

struct SliceBatch {
  int64_t startUs = 0;  // of the first
  uint32_t cycles[WHOLE_SLICES], durationUs[WHOLE_SLICES];
  int n = 0;
  void flush(TimelineSink* sink) {
    if (n) sink->slices(startUs, cycles, durationUs, n);
    n = 0;
  }
};

// A block's cycles into the current slice (cur, held by the caller) and the whole ones
// they pass.
inline void take_block(Timeline* t, const CycleBlock& b, Slice* cur, SliceBatch* batch) {
  int done = 0;
  uint32_t doneUs = 0;
  const int64_t lastEnd = b.baseUs + b.lastEndUs;
  for (int m = 0; m < b.cuts; ++m) {
    const int n = b.before[m];
    const uint32_t us = cycle_block_period_sum(b, n);
    const uint64_t cycles = cur->cycles + uint32_t(n - done), durationUs = cur->durationUs + (us - doneUs);
    done = n;
    doneUs = us;
    if (cur->flags) {  // a slice a span reached into: on its own
      batch->flush(t->sink);
      t->sink->slice(Slice{cur->startUs, cycles, durationUs, cur->flags});
    } else {
      if (batch->n == 0) batch->startUs = cur->startUs;
      batch->cycles[batch->n] = uint32_t(cycles);
      batch->durationUs[batch->n] = uint32_t(durationUs);
      if (++batch->n == WHOLE_SLICES) batch->flush(t->sink);
    }
    *cur = Slice{cur->startUs + SLICE_US};
  }
  cur->cycles += uint32_t(b.taken - done);
  cur->durationUs += cycle_block_period_sum(b, b.taken) - doneUs;
  t->cyclesInside += uint32_t(b.inBand);
  t->cyclesOutside += uint32_t(b.taken - b.inBand);
  t->endUs = lastEnd;
  t->heldUs = uint16_t(b.lastPeriodUs);
}

}  // namespace

uint64_t timeline_readings(Timeline* t, const uint8_t* recs, uint32_t n) {
  uint64_t lost = 0;
  const uint8_t* at = recs;
  const uint8_t* const last = recs + size_t(n) * sizeof(FreqRecord);
  constexpr ptrdiff_t BLOCK_BYTES = CYCLE_BLOCK_RECORDS * ptrdiff_t(sizeof(FreqRecord));
  SliceBatch batch;
  while (at < last) {
    // Dense readings whose cycles follow one another, a block at a time.
    if (t->anchor && t->dayStartUs == t->windowDayUs && last - at >= BLOCK_BYTES) {
      advance_to(t, t->endUs);
      CycleBlock blocks[BLOCKS_AT_ONCE];
      const uint8_t* took = nullptr;
      Slice cur = t->current;
      // Inside the thresholds: the band of their periods; where the thresholds leave
      // nothing inside, only the no-voltage mark is, which never gets here.
      const bool anyInside = t->lowPeriodUs <= t->highPeriodUs;
      const uint32_t low = anyInside ? t->lowPeriodUs : PERIOD_NO_VOLTAGE;
      const uint32_t span = anyInside ? uint32_t(t->highPeriodUs - t->lowPeriodUs) : 0;
      for (bool whole = true; whole && last - at >= BLOCK_BYTES;) {
        const int most = int(std::min<ptrdiff_t>(BLOCKS_AT_ONCE, (last - at) / BLOCK_BYTES));
        const int filled = cycle_blocks(at, most, t->dayStartUs, t->endUs, t->heldUs,
                                        CycleCounts{cur.startUs + SLICE_US, SLICE_US, low, span}, blocks);
        for (int k = 0; k < filled && blocks[k].taken; ++k) {
          take_block(t, blocks[k], &cur, &batch);
          took = at + (blocks[k].taken - 1) * sizeof(FreqRecord);
          at += blocks[k].taken * sizeof(FreqRecord);
        }
        whole = blocks[filled - 1].taken == CYCLE_BLOCK_RECORDS;
      }
      t->current = cur;
      batch.flush(t->sink);
      if (took) tick_window(t, freq_record_from_bytes(took).ticks);
      if (at == last) break;
    }
    const FreqRecord r = freq_record_from_bytes(at);
    lost += r.periodUs == PERIOD_NO_VOLTAGE;
    timeline_reading(t, r.ticks, r.periodUs);
    at += sizeof(FreqRecord);
  }
  return lost;
}

void timeline_end(Timeline* t, int64_t endUs) {
  if (t->inLoss) {
    mark(t, SpanKind::NoVoltage, t->lossFromUs, endUs);
  } else if (t->anchor && endUs - t->endUs > hold_limit_us(t)) {
    mark(t, SpanKind::Missing, t->endUs, endUs);
  } else if (t->anchor) {
    hold_until(t, endUs - t->heldUs + 1);  // the cycles that end before endUs
  } else if (endUs - t->endUs > hold_limit_us(t)) {
    mark(t, SpanKind::Missing, t->endUs, endUs);
  }
  while (t->current.startUs < endUs) hand_out(t);
}
