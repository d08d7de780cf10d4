#include "drawing/selection.h"

#include <algorithm>
#include <limits>

#include "common/freq_record.h"
#include "common/record_extremes.h"
#include "common/record_runs.h"

namespace {

constexpr uint64_t TICK_UNITS = TIMER_HZ_DEN;  // one tick in units of 1 / TIMER_HZ_NUM s
constexpr uint64_t SECOND_UNITS = TIMER_HZ_NUM;
// The log table shows a reading half a second after its tick.
constexpr uint64_t CLOCK_OFFSET_UNITS = SECOND_UNITS / 2;
// Runs of a column at least this long are taken as a whole, shorter ones reading by reading.
constexpr uint32_t WHOLE_RUN_MIN = 64;
// A whole run is checked in pieces: a piece found out of order or out of the band goes
// reading by reading.
constexpr uint32_t PIECE_RECORDS = 32768;
constexpr uint64_t TICKS_PER_HIGH_WORD = 65536;

enum PeriodKind : uint8_t { KIND_NONE, KIND_OUT_OF_BAND, KIND_IN_BAND, KIND_NO_VOLTAGE };

// What a period is to the drawing. A period of 0 cannot come from a working recorder and
// is no reading at all; the band is compared in millihertz as the viewer composed it.
// The frequency falls as the period grows, so the band is one run of periods.
void classify_periods(Selection* s) {
  s->periodKind[0] = KIND_NONE;
  s->bandFastest = 1;
  s->bandSlowest = 0;
  for (uint32_t p = 1; p < PERIOD_NO_VOLTAGE; ++p) {
    uint32_t mhz = uint32_t(period_to_mhz(uint16_t(p)));
    bool inBand = mhz >= s->request.lowMhz && mhz <= s->request.highMhz;
    s->periodKind[p] = inBand ? KIND_IN_BAND : KIND_OUT_OF_BAND;
    if (!inBand) continue;
    if (s->bandFastest > s->bandSlowest) s->bandFastest = uint16_t(p);
    s->bandSlowest = uint16_t(p);
  }
  s->periodKind[PERIOD_NO_VOLTAGE] = KIND_NO_VOLTAGE;
}

// A tick count on the clock, in units of 1 / TIMER_HZ_NUM s.
uint64_t clock_units(uint32_t ticks) { return uint64_t(ticks) * TICK_UNITS + CLOCK_OFFSET_UNITS; }

// The first tick that axis_column puts into column c or later.
uint32_t column_start(const TimeAxis& a, int c) {
  uint64_t origin = uint64_t(a.firstSecond) * SECOND_UNITS;
  uint64_t width = uint64_t(a.lastSecond - a.firstSecond) * SECOND_UNITS;
  uint64_t into = (uint64_t(c) * width + uint64_t(a.columns) - 1) / uint64_t(a.columns);
  if (origin + into <= CLOCK_OFFSET_UNITS) return 0;
  return uint32_t((origin + into - CLOCK_OFFSET_UNITS + TICK_UNITS - 1) / TICK_UNITS);
}

// Ticks from .. to cut to the span, joined to the span before when they meet within a
// column (and join); false when nothing of them lies in the span.
bool add_span(Selection* s, std::vector<TickSpan>* spans, uint32_t from, uint32_t to, bool join = true) {
  if (to < s->request.startTicks || from > s->request.endTicks) return false;
  from = std::max(from, s->request.startTicks);
  to = std::min(to, s->request.endTicks);
  if (from > to) return false;  // a span that ends before it starts holds nothing
  if (join && !spans->empty()) {
    TickSpan& last = spans->back();
    if (axis_column(s->axis, from) <= axis_column(s->axis, last.toTicks) + 1 &&
        axis_column(s->axis, to) + 1 >= axis_column(s->axis, last.fromTicks)) {
      last.fromTicks = std::min(last.fromTicks, from);
      last.toTicks = std::max(last.toTicks, to);
      return true;
    }
  }
  spans->push_back({from, to});
  return true;
}

void close_outage(Selection* s, uint32_t toTicks) {
  s->inOutage = false;
  add_span(s, &s->outages, s->outageFrom, std::max(toTicks, s->outageFrom));
}

// A quiet stretch counts when it crosses a column: within one it cannot be seen (and the
// quick way does not look there).
[[gnu::noinline, gnu::cold]] void note_long_silence(Selection* s, uint32_t from, uint32_t to) {
  if (to <= from) return;
  const uint32_t a = std::max(from, s->request.startTicks), b = std::min(to, s->request.endTicks);
  if (a >= b || axis_column(s->axis, a) == axis_column(s->axis, b)) return;
  // Kept apart: a reading lies between two of them.
  if (add_span(s, &s->silences, a, b, false)) s->breakSinceLastReading = true;
}

void note_silence(Selection* s, uint32_t from, uint32_t to) {
  if (to - from > s->silenceTicks) note_long_silence(s, from, to);  // ticks set back wrap round to a long one
}

// Every reading with a period, in reading order: the stretch since the one before.
void note_moment(Selection* s, uint32_t t, bool lost) {
  if (!s->lastLost) note_silence(s, s->lastTicks, t);
  s->lastTicks = t;
  s->lastLost = lost;
}

void move_cursor(Selection* s, uint32_t ticks) {
  int c = s->cursor + 1;
  if (!(c < s->axis.columns && ticks >= s->columnStart[c] && ticks < s->columnStart[c + 1]))
    c = axis_column(s->axis, ticks);
  s->cursor = c;
  s->cursorLo = s->columnStart[c];
  s->cursorHi = s->columnStart[c + 1];
}

// hi: the smallest period.
void note_extremes(Extreme* hi, Extreme* lo, uint16_t p, uint32_t t) {
  if (!hi->found || p < hi->period || (p == hi->period && t < hi->ticks)) *hi = {true, p, t};
  if (!lo->found || p > lo->period || (p == lo->period && t < lo->ticks)) *lo = {true, p, t};
}

void note_extremes(Selection* s, uint16_t p, uint32_t t) { note_extremes(&s->highest, &s->lowest, p, t); }

}  // namespace

double ticks_seconds(uint32_t ticks) { return double(clock_units(ticks)) / double(SECOND_UNITS); }

Extreme span_highest(const Selection& s) {
  if (!s.outHighest.found) return s.highest;
  return !s.highest.found || s.outHighest.period < s.highest.period ? s.outHighest : s.highest;
}

Extreme span_lowest(const Selection& s) {
  if (!s.outLowest.found) return s.lowest;
  return !s.lowest.found || s.outLowest.period > s.lowest.period ? s.outLowest : s.lowest;
}

TimeAxis time_axis(uint32_t startTicks, uint32_t endTicks, int columns) {
  // The log table's clock, as the readings' moments are given: the viewer counts 18.206
  // ticks a second, a little fewer than the timer, so its 10:00:00 shows as 09:59:59.1.
  TimeAxis a;
  a.firstSecond = uint32_t(clock_units(startTicks) / SECOND_UNITS);
  a.lastSecond = uint32_t((clock_units(endTicks) + SECOND_UNITS - 1) / SECOND_UNITS);
  if (a.lastSecond <= a.firstSecond) a.lastSecond = a.firstSecond + 1;
  a.columns = columns < 1 ? 1 : columns;
  return a;
}

int axis_column(const TimeAxis& a, uint32_t ticks) {
  uint64_t origin = uint64_t(a.firstSecond) * SECOND_UNITS;
  uint64_t at = clock_units(ticks);
  if (at < origin) return 0;
  uint64_t width = uint64_t(a.lastSecond - a.firstSecond) * SECOND_UNITS;
  uint64_t c = (at - origin) * uint64_t(a.columns) / width;
  return c >= uint64_t(a.columns) ? a.columns - 1 : int(c);
}

void selection_begin(Selection* s, const DrawRequest& r, int columns, uint32_t silenceSeconds) {
  s->request = r;
  s->axis = time_axis(r.startTicks, r.endTicks, columns);
  s->columns.assign(size_t(s->axis.columns), DrawColumn{});
  s->outages.clear();
  s->silences.clear();
  s->readings = s->outOfBandReadings = s->noVoltageReadings = 0;
  s->highest = s->lowest = s->outHighest = s->outLowest = Extreme{};
  s->silenceTicks = uint32_t(uint64_t(std::max(silenceSeconds, MIN_SILENCE_SECONDS)) * SECOND_UNITS / TICK_UNITS);
  s->lastTicks = 0;
  s->lastLost = false;
  s->columnStart.resize(size_t(s->axis.columns) + 1);
  s->columnStart[0] = 0;
  for (int c = 1; c < s->axis.columns; ++c) s->columnStart[size_t(c)] = column_start(s->axis, c);
  s->columnStart[size_t(s->axis.columns)] = std::numeric_limits<uint32_t>::max();
  s->cursor = 0;
  s->cursorLo = s->columnStart[0];
  s->cursorHi = s->columnStart[1];
  s->inOutage = s->breakSinceLastReading = false;
  s->quickLo = QUICK_OFF;
  classify_periods(s);
}

namespace {

// One reading the quick way cannot take: a new column, a reading outside the span or the
// band, lost voltage. Afterwards the quick way holds for the column just used.
void add_one(Selection* s, uint32_t t, uint16_t p) {
  const uint32_t start = s->request.startTicks, end = s->request.endTicks;
  s->quickLo = QUICK_OFF;
  const uint8_t kind = s->periodKind[p];
  if (kind == KIND_NONE) return;
  note_moment(s, t, kind == KIND_NO_VOLTAGE);
  if (kind == KIND_NO_VOLTAGE) {
    if (!s->inOutage) s->outageFrom = t;
    s->inOutage = true;
    s->breakSinceLastReading = true;
    s->outageLast = t;
    s->noVoltageReadings += t >= start && t <= end;
    return;
  }
  if (s->inOutage) close_outage(s, t);  // the voltage is back, in the band or not
  if (t < start || t > end) return;
  if (kind != KIND_IN_BAND) {
    ++s->outOfBandReadings;
    note_extremes(&s->outHighest, &s->outLowest, p, t);
    s->breakSinceLastReading = true;
    return;
  }

  if (t < s->cursorLo || t >= s->cursorHi) move_cursor(s, t);
  DrawColumn& col = s->columns[size_t(s->cursor)];
  if (col.count == 0) {
    col.afterBreak = s->breakSinceLastReading;
    col.minPeriod = col.maxPeriod = col.firstPeriod = p;
  } else {
    col.minPeriod = std::min(col.minPeriod, p);
    col.maxPeriod = std::max(col.maxPeriod, p);
  }
  col.lastPeriod = p;
  ++col.count;
  s->breakSinceLastReading = false;
  ++s->readings;
  note_extremes(s, p, t);
  s->quickLo = std::max(s->cursorLo, start);
  s->quickWidth = std::min(s->cursorHi - 1, end) - s->quickLo;
}

}  // namespace

namespace {

// The common case of a dense day, kept in registers: readings in the band for the column
// at hand that make no new extreme. Returns the first reading it did not take.
const uint8_t* add_quick_run(Selection* s, const uint8_t* r, const uint8_t* stop) {
  DrawColumn& col = s->columns[size_t(s->cursor)];
  const uint8_t* kind = s->periodKind;
  const uint64_t lo = s->quickLo, width = s->quickWidth;
  const uint16_t highest = s->highest.period, lowest = s->lowest.period;
  uint16_t mn = col.minPeriod, mx = col.maxPeriod, last = col.lastPeriod;
  const uint8_t* const begin = r;
  for (; r != stop; r += sizeof(FreqRecord)) {
    const FreqRecord rec = freq_record_from_bytes(r);
    const uint16_t p = rec.periodUs;
    if (uint64_t(rec.ticks) - lo > width || kind[p] != KIND_IN_BAND || p <= highest || p >= lowest) break;
    mn = std::min(mn, p);
    mx = std::max(mx, p);
    last = p;
  }
  const auto taken = uint32_t(size_t(r - begin) / sizeof(FreqRecord));
  col.minPeriod = mn;
  col.maxPeriod = mx;
  col.lastPeriod = last;
  col.count += taken;
  s->readings += taken;
  if (taken) s->lastTicks = freq_record_from_bytes(r - sizeof(FreqRecord)).ticks;
  return r;
}

uint32_t ticks_at(const uint8_t* r) { return freq_record_from_bytes(r).ticks; }

// Takes the n readings at r into the cursor's column as a whole (true) when every one of
// them has ticks in [first, last] and a period in the band; otherwise takes nothing.
bool add_whole(Selection* s, const uint8_t* r, uint32_t n, uint32_t first, uint32_t last) {
  RecordExtremes x;
  record_extremes(r, n, &x);
  // A period without a value is the slowest of a run: 0 or FFFFh, never in the band.
  if (!record_ticks_within(x, first, last) || x.fastest < s->bandFastest || x.slowest > s->bandSlowest ||
      x.slowest == 0)
    return false;
  DrawColumn& col = s->columns[size_t(s->cursor)];
  col.minPeriod = std::min(col.minPeriod, x.fastest);
  col.maxPeriod = std::max(col.maxPeriod, x.slowest);
  const FreqRecord lastRec = freq_record_from_bytes(r + size_t(n - 1) * sizeof(FreqRecord));
  col.lastPeriod = lastRec.periodUs;
  s->lastTicks = lastRec.ticks;
  col.count += n;
  s->readings += n;
  // A new or equal extreme: the earliest of its readings, in a second pass over the run.
  if (x.fastest <= s->highest.period || x.slowest >= s->lowest.period) {
    for (const uint8_t* q = r; q != r + size_t(n) * sizeof(FreqRecord); q += sizeof(FreqRecord)) {
      const FreqRecord rec = freq_record_from_bytes(q);
      if (rec.periodUs == x.fastest || rec.periodUs == x.slowest) note_extremes(s, rec.periodUs, rec.ticks);
    }
  }
  return true;
}

// The readings from r on that go into the cursor's column (the quick way is on): whole
// runs where they check out, the rest reading by reading. Readings before *oneByOneUntil
// were found not to make a whole run. Returns the first reading it did not take.
const uint8_t* add_column_readings(Selection* s, const uint8_t* r, const uint8_t* stop, const uint8_t** oneByOneUntil) {
  while (r != stop) {
    if (r < *oneByOneUntil) {
      const uint8_t* q = add_quick_run(s, r, *oneByOneUntil);
      if (q != *oneByOneUntil) return q;
      r = q;
      continue;
    }
    const uint32_t t = ticks_at(r);
    if (uint64_t(t) - s->quickLo > s->quickWidth) return r;
    // The part of the quick zone that shares the upper word of t.
    const uint64_t high = t & ~(TICKS_PER_HIGH_WORD - 1);
    const auto first = uint32_t(std::max(s->quickLo, high));
    const auto last = uint32_t(std::min(s->quickLo + s->quickWidth, high + TICKS_PER_HIGH_WORD - 1));
    const auto left = uint32_t(size_t(stop - r) / sizeof(FreqRecord));
    const uint32_t n = record_run_end(r, std::min(left, PIECE_RECORDS), 0, first, uint64_t(last) + 1);
    if (n >= WHOLE_RUN_MIN && add_whole(s, r, n, first, last)) {
      r += size_t(n) * sizeof(FreqRecord);
      continue;
    }
    *oneByOneUntil = r + size_t(n) * sizeof(FreqRecord);
  }
  return r;
}

}  // namespace

void selection_add(Selection* s, const uint8_t* recs, uint32_t n) {
  const uint8_t* const stop = recs + size_t(n) * sizeof(FreqRecord);
  const uint8_t* oneByOneUntil = recs;
  for (const uint8_t* r = recs; r != stop; r += sizeof(FreqRecord)) {
    if (s->quickLo != QUICK_OFF) {
      r = add_column_readings(s, r, stop, &oneByOneUntil);
      if (r == stop) break;
    }
    const FreqRecord rec = freq_record_from_bytes(r);
    add_one(s, rec.ticks, rec.periodUs);
  }
}

void selection_end(Selection* s) {
  if (s->inOutage) close_outage(s, s->outageLast);
  // Nothing came after the last reading: to the span's end, whatever it said.
  note_silence(s, s->lastTicks, s->request.endTicks);
}
