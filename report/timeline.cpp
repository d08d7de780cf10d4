#include "report/timeline.h"

#include <algorithm>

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

int64_t tick_start_us(uint32_t ticks) {
  return int64_t(uint64_t(ticks) * TIMER_HZ_DEN * uint64_t(US_PER_S) / TIMER_HZ_NUM);
}

int64_t tick_end_us(uint32_t ticks) { return ticks >= LAST_TICK_OF_DAY ? US_PER_DAY : tick_start_us(ticks + 1); }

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

// Readings laid out in line before their slices go out together; each moves on by one
// slice at most.
constexpr int BLOCK_READINGS = 256;
constexpr int BLOCK_SLICES = BLOCK_READINGS + 1;

}  // namespace

uint64_t timeline_readings(Timeline* t, const uint8_t* recs, uint32_t n) {
  uint64_t lost = 0;
  const uint8_t* at = recs;
  const uint8_t* const last = recs + size_t(n) * sizeof(FreqRecord);
  // Inside the thresholds: low <= p <= high as one unsigned comparison; where the
  // thresholds leave nothing inside, only the no-voltage mark is, which never gets here.
  const bool anyInside = t->lowPeriodUs <= t->highPeriodUs;
  const uint16_t low = anyInside ? t->lowPeriodUs : PERIOD_NO_VOLTAGE;
  const uint16_t insideSpan = anyInside ? uint16_t(t->highPeriodUs - t->lowPeriodUs) : 0;
  // Cycles and duration up to the last cycle of each slice of a block, counted from the
  // block's start: stores without a branch, where a test per slice boundary would often
  // be mispredicted.
  uint64_t cyclesTo[BLOCK_SLICES], durationTo[BLOCK_SLICES];
  Slice whole[BLOCK_SLICES - 1];  // filled before use
  while (at < last) {
    // The common case in line: a real period that follows the last cycle directly, in
    // its tick. Such a cycle ends less than a slice after the last one (its period and
    // half the held one at most), so from an end in the current slice each cycle moves on
    // by one slice at most.
    if (t->anchor && t->dayStartUs == t->windowDayUs) {
      advance_to(t, t->endUs);
      const int64_t dayStartUs = t->dayStartUs;
      int64_t endUs = t->endUs, lo = t->windowLoUs, hi = t->windowHiUs, width = hi - lo;
      int64_t sliceEnd = t->current.startUs + SLICE_US;
      uint32_t windowTicks = t->windowTicks;
      uint64_t cycles = 0, duration = 0, inside = 0;
      int64_t early = t->heldUs / 2;  // how early a cycle may end before its tick: half the held period
      uint16_t held = t->heldUs;
      int k = 0;  // slice of the block the last cycle ended in
      cyclesTo[0] = durationTo[0] = 0;
      const uint8_t* const blockLast =
          last - at > BLOCK_READINGS * ptrdiff_t(sizeof(FreqRecord)) ? at + BLOCK_READINGS * sizeof(FreqRecord) : last;
      for (; at < blockLast; at += sizeof(FreqRecord)) {
        const uint16_t p = uint16_t(at[4] | at[5] << 8);
        if (uint16_t(p - 1) >= uint16_t(PERIOD_NO_VOLTAGE - 1)) break;  // 0 or no voltage
        const uint32_t ticks = uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
        if (ticks != windowTicks) {
          // Dense readings step a tick at a time: the next window starts where the last ended.
          lo = ticks == windowTicks + 1 && windowTicks < LAST_TICK_OF_DAY ? hi : dayStartUs + tick_start_us(ticks);
          hi = dayStartUs + tick_end_us(ticks);
          windowTicks = ticks;
          width = hi - lo;
        }
        // In the window or early by less than half the held period: one unsigned comparison.
        const int64_t fromLo = endUs + p - lo;
        if (uint64_t(fromLo + early) >= uint64_t(width + early)) break;
        const int64_t end = fromLo < 0 ? lo : lo + fromLo;
        const bool next = end >= sliceEnd;
        k += next;
        sliceEnd += next ? SLICE_US : 0;
        endUs = end;
        held = p;
        early = p >> 1;
        ++cycles;
        duration += p;
        cyclesTo[k] = cycles;
        durationTo[k] = duration;
        inside += uint16_t(p - low) <= insideSpan;
      }
      t->endUs = endUs;
      t->heldUs = held;
      t->windowTicks = windowTicks;
      t->windowLoUs = lo;
      t->windowHiUs = hi;
      t->cyclesInside += inside;
      t->cyclesOutside += cycles - inside;
      // Slices 0 .. k-1 of the block are whole, k is the current one.
      t->current.cycles += cyclesTo[0];
      t->current.durationUs += durationTo[0];
      if (k > 0) {
        whole[0] = t->current;
        for (int j = 1; j < k; ++j)
          whole[j] =
              Slice{whole[j - 1].startUs + SLICE_US, cyclesTo[j] - cyclesTo[j - 1], durationTo[j] - durationTo[j - 1]};
        t->sink->slices(whole, k);
        t->current =
            Slice{whole[k - 1].startUs + SLICE_US, cyclesTo[k] - cyclesTo[k - 1], durationTo[k] - durationTo[k - 1]};
      }
      if (at == last) break;
      if (at == blockLast) continue;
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
