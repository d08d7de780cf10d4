#include "report/quality.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

const AreaRule AREA_RULES[] = {
    // Continental Europe: back within half the standard range.
    {"CE", 50, 800, 15, 25},
    // Great Britain: back within the frequency restoration range.
    {"GB", 200, 800, 10, 200},
};
const int AREA_RULE_COUNT = int(sizeof AREA_RULES / sizeof AREA_RULES[0]);

const AreaRule* area_rule(const char* name) {
  for (const AreaRule& a : AREA_RULES)
    if (std::strcmp(a.name, name) == 0) return &a;
  return nullptr;
}

namespace {

constexpr int64_t SECOND_US = US_PER_S, TEN_S_US = 10 * US_PER_S, MINUTE_US = 60 * US_PER_S;
constexpr int64_t QUARTER_HOUR_US = 15 * MINUTE_US;
constexpr uint64_t QUARTER_HOUR_MIN_VALUES = 450;  // half its seconds
// 1-s values in a histogram of 0.1 mHz bins from half to twice the nominal frequency.
constexpr double HISTOGRAM_BIN_MHZ = 0.1;
constexpr double PAGE_BIN_MHZ = 5, PAGE_SPAN_MHZ = 300;  // the page's histogram: +-300 mHz

struct Accumulator {
  uint64_t cycles = 0, durationUs = 0;
  uint8_t flags = 0;
  int64_t startUs = 0;
  void add(uint64_t c, uint64_t d, uint8_t f) {
    cycles += c;
    durationUs += d;
    flags |= f;
  }
  bool valid() const { return flags == 0 && cycles > 0; }
  double hz() const { return cycles_hz(cycles, durationUs); }
};

int64_t floor_to(int64_t v, int64_t step) { return v - ((v % step) + step) % step; }

}  // namespace

struct Quality final : TimelineSink {
  QualityConfig c;
  QualityRows* rows = nullptr;
  QualityResult r;
  // The slices of the second so far after the ROCOF_HISTORY before it (the windows of the
  // last of them and one more): cycles (0 for a slice that voids its windows) and
  // duration. The second's RoCoF is worked out when it ends, window after window.
  static constexpr int ROCOF_HISTORY = 2 * ROCOF_WINDOW_SLICES;
  static constexpr int HISTORY_SLICES = ROCOF_HISTORY + int(SECOND_US / SLICE_US);
  uint32_t historyCycles[HISTORY_SLICES + 1] = {}, historyUs[HISTORY_SLICES + 1] = {};
  int historyN = ROCOF_HISTORY;
  Accumulator second, tenSeconds, minute;
  double secondMaxRocof = 0;
  bool secondHasRocof = false;
  // Statistics of the 1-s values.
  double sumMhz = 0, sumSqMhz = 0;
  std::vector<uint32_t> histogram;
  double histogramFirstHz = 0;
  // 15-minute standard deviations.
  int64_t quarterKey = INT64_MIN;
  uint64_t quarterN = 0;
  double quarterSum = 0, quarterSumSq = 0;
  std::vector<float> quarterSds;
  // Excursions beyond twice the standard range.
  bool excursion = false, excursionCounted = false;
  int excursionSign = 0;
  int64_t excursionStartUs = 0;
  // Events.
  bool eventOpen = false;
  int64_t lastTriggerEndUs = 0;
  bool awaitingBack = false;
  // The ends of the second, the minute and the day the slices are in.
  int64_t nextSecondUs = INT64_MIN, nextMinuteUs = INT64_MIN, nextDayUs = INT64_MIN;
  // Grid time: the cycles counted and their duration, exact until the figure is made.
  uint64_t gridCycles = 0, gridDurationUs = 0;
  double nominalPeriodUs = 0;
  bool minuteGap = false;
  int64_t curveStepUs = MINUTE_US;
  bool curvePending = false;
  CurvePoint curveLatest{};

  void slice(const Slice& s) override;
  void slices(int64_t startUs, const uint32_t* cycles, const uint32_t* durationUs, int n) override;
  void end_of_second(int64_t end);
  void keep_slice(const Slice& s) {
    historyCycles[historyN] = s.flags ? 0 : uint32_t(s.cycles);
    historyUs[historyN] = uint32_t(s.durationUs);
    historyN += historyN < HISTORY_SLICES;  // a second has ten slices
  }
  void second_rocof(const Accumulator& a);
  double grid_us() const { return grid_time_gain_by_period_us(gridCycles, gridDurationUs, nominalPeriodUs); }
  void span(SpanKind kind, int64_t fromUs, int64_t toUs) override;
  void close_second();
  void close_ten_seconds();
  void close_minute();
  void second_figures(const Accumulator& a);
  void second_events(const Accumulator& a);
  void close_quarter();
  DayQuality* day_of(int64_t us) {
    if (us < c.startUs || us >= c.endUs) return nullptr;
    return &r.days[size_t((us - c.startUs) / US_PER_DAY)];
  }
};

Quality* quality_new(const QualityConfig& c, QualityRows* rows) {
  auto q = std::make_unique<Quality>();
  q->c = c;
  q->rows = rows;
  q->nominalPeriodUs = double(US_PER_S) / c.nominalHz;
  const double binHz = HISTOGRAM_BIN_MHZ / 1000;
  q->histogramFirstHz = c.nominalHz / 2;
  q->histogram.assign(size_t(std::ceil((2 * c.nominalHz - q->histogramFirstHz) / binHz)), 0);
  const int64_t days = (c.endUs - c.startUs + US_PER_DAY - 1) / US_PER_DAY;
  q->r.days.resize(size_t(std::max<int64_t>(days, 0)));
  for (size_t k = 0; k < q->r.days.size(); ++k) q->r.days[k].startUs = c.startUs + int64_t(k) * US_PER_DAY;
  const int64_t span = std::max<int64_t>(c.endUs - std::min(c.startUs, c.gridFromUs), MINUTE_US);
  q->curveStepUs =
      std::max<int64_t>(MINUTE_US, (span / std::max(c.curvePoints, 1) + MINUTE_US - 1) / MINUTE_US * MINUTE_US);
  q->r.pageHistogram.assign(size_t(2 * PAGE_SPAN_MHZ / PAGE_BIN_MHZ), 0);
  q->r.pageHistogramFirstMhz = -PAGE_SPAN_MHZ;
  q->r.pageHistogramBinMhz = PAGE_BIN_MHZ;
  return q.release();
}

void quality_delete(Quality* q) { delete q; }
TimelineSink* quality_sink(Quality* q) { return q; }

void Quality::span(SpanKind kind, int64_t fromUs, int64_t toUs) {
  if (toUs - fromUs > GAP_LISTED_US && toUs > c.startUs && fromUs < c.endUs) r.gaps.push_back({kind, fromUs, toUs});
  // Split over the days of the range.
  for (int64_t at = std::max(fromUs, c.startUs); at < std::min(toUs, c.endUs);) {
    DayQuality* d = day_of(at);
    const int64_t until = std::min({toUs, c.endUs, d->startUs + US_PER_DAY});
    (kind == SpanKind::Missing ? d->missingUs : d->noVoltageUs) += until - at;
    at = until;
  }
}

void Quality::slice(const Slice& s) {
  keep_slice(s);
  if (s.startUs >= c.gridFromUs) {
    gridCycles += s.cycles;
    gridDurationUs += s.durationUs;
  }
  if (s.flags) minuteGap = true;
  const int64_t end = s.startUs + SLICE_US;
  if (end > nextSecondUs) {  // the first slice, or a jump: where the line stands now
    nextSecondUs = floor_to(s.startUs, SECOND_US) + SECOND_US;
    nextMinuteUs = floor_to(s.startUs, MINUTE_US) + MINUTE_US;
    nextDayUs = floor_to(s.startUs, US_PER_DAY) + US_PER_DAY;
  }
  second.startUs = nextSecondUs - SECOND_US;
  second.add(s.cycles, s.durationUs, s.flags);
  minute.startUs = nextMinuteUs - MINUTE_US;
  if (end >= nextSecondUs) end_of_second(end);
}

// The minute takes whole seconds: the same sums as slice by slice.
void Quality::end_of_second(int64_t end) {
  nextSecondUs += SECOND_US;
  minute.add(second.cycles, second.durationUs, second.flags);
  close_second();
  if (end < nextMinuteUs) return;
  nextMinuteUs += MINUTE_US;
  close_minute();
  if (end == nextDayUs) {
    nextDayUs += US_PER_DAY;
    if (DayQuality* d = day_of(end - 1)) {
      d->gridKnown = end > c.gridFromUs;
      d->gridTimeEndS = grid_us() / double(US_PER_S);
    }
  }
}

// The slices before the one that ends a second together: their sums as slice() makes
// them, slice by slice; the slice that ends a second and any jump of the line go the
// general way.
void Quality::slices(int64_t startUs, const uint32_t* cy, const uint32_t* us, int n) {
  for (int k = 0; k < n;) {
    const int64_t start = startUs + k * SLICE_US;
    if (start + SLICE_US >= nextSecondUs) {
      slice(Slice{start, cy[k], us[k], 0});
      ++k;
      continue;
    }
    const int run = int(std::min<int64_t>(n - k, (nextSecondUs - start - 1) / SLICE_US));
    const int64_t lastStart = start + (run - 1) * SLICE_US;
    if (historyN + run > HISTORY_SLICES || (start < c.gridFromUs && lastStart >= c.gridFromUs)) {
      for (int j = 0; j < run; ++j) slice(Slice{start + j * SLICE_US, cy[k + j], us[k + j], 0});
      k += run;
      continue;
    }
    uint64_t cycles = 0, durationUs = 0;
    for (int j = 0; j < run; ++j) {
      historyCycles[historyN + j] = cy[k + j];
      historyUs[historyN + j] = us[k + j];
      cycles += cy[k + j];
      durationUs += us[k + j];
    }
    historyN += run;
    if (start >= c.gridFromUs) {
      gridCycles += cycles;
      gridDurationUs += durationUs;
    }
    second.add(cycles, durationUs, 0);
    k += run;
  }
}

// The largest RoCoF of the windows that end with the slices of the second, the window
// sums moved on a slice at a time.
void Quality::second_rocof(const Accumulator& a) {
  constexpr int W = ROCOF_WINDOW_SLICES;
  // Where the second's largest rate is only compared with the threshold and the largest
  // so far, rates safely below both need not be known; in an event (or one this second
  // may open) every one is.
  // Beyond the events' limit, or so close to it that rounding could tell (no division).
  constexpr double MARGIN = 1e-9;  // far beyond the rounding of either side
  const double beyondHz = c.eventsBeyondMhz / 1000 * (1 - MARGIN), cyclesUs = double(a.cycles) * double(US_PER_S),
               us0 = double(a.durationUs);
  const bool mayBeEvent =
      a.valid() && (cyclesUs >= (c.nominalHz + beyondHz) * us0 || cyclesUs <= (c.nominalHz - beyondHz) * us0);
  const bool exact = eventOpen || (a.flags & SLICE_NO_VOLTAGE) || mayBeEvent;
  const double boundNum = std::min(c.rocofBeyondHzPerS, std::fabs(r.maxRocofHzPerS)) * ROCOF_WINDOW_S * (1 - MARGIN);
  const uint32_t* cy = historyCycles;
  const uint32_t* us = historyUs;
  // The windows that end with the last slice before the second.
  uint64_t c0 = 0, d0 = 0, c1 = 0, d1 = 0;
  int voids = 0;
  for (int k = 0; k < W; ++k) {
    c0 += cy[k];
    d0 += us[k];
    c1 += cy[W + k];
    d1 += us[W + k];
    voids += (cy[k] == 0) + (cy[W + k] == 0);
  }
  for (int j = ROCOF_HISTORY; j < historyN; ++j) {
    const int out = j - 2 * W, mid = j - W;  // leaves the older window; moves into it
    c0 += uint64_t(cy[mid]) - cy[out];       // what leaves was added before
    d0 += uint64_t(us[mid]) - us[out];
    c1 += uint64_t(cy[j]) - cy[mid];
    d1 += uint64_t(us[j]) - us[mid];
    voids += (cy[j] == 0) - (cy[out] == 0);
    if (voids) continue;
    // The products of half-second sums are far below 2^53: in integers they are the
    // very values the quotient's doubles hold, with two conversions instead of seven.
    const int64_t diff = int64_t(c1 * d0 - c0 * d1);
    const double den = double(int64_t(d0 * d1)), num = double(diff) * double(US_PER_S);
    if (!secondHasRocof) secondMaxRocof = 0;
    secondHasRocof = true;
    // A rate below the bound changes nothing: the division only for those that may.
    if (!exact && std::fabs(num) < boundNum * den) continue;
    const double rate = rocof_of(RocofQuotient{num, den});
    if (std::fabs(rate) > std::fabs(secondMaxRocof)) secondMaxRocof = rate;
  }
  for (int k = 0; k < ROCOF_HISTORY; ++k) {
    historyCycles[k] = historyCycles[historyN - ROCOF_HISTORY + k];
    historyUs[k] = historyUs[historyN - ROCOF_HISTORY + k];
  }
  historyN = ROCOF_HISTORY;
}

void Quality::close_second() {
  Accumulator a = second;
  second_rocof(a);
  second = Accumulator{};
  if (a.startUs >= c.startUs && a.startUs < c.endUs) {
    if (rows) rows->value(ValueLevel::Second, a.startUs, a.cycles, a.durationUs, a.flags != 0);
    second_figures(a);
    second_events(a);
    tenSeconds.startUs = floor_to(a.startUs, TEN_S_US);
    tenSeconds.add(a.cycles, a.durationUs, a.flags);
    if ((a.startUs + SECOND_US) % TEN_S_US == 0) close_ten_seconds();
  }
  secondHasRocof = false;
  secondMaxRocof = 0;
}

void Quality::close_ten_seconds() {
  Accumulator a = tenSeconds;
  tenSeconds = Accumulator{};
  if (rows) rows->value(ValueLevel::TenSeconds, a.startUs, a.cycles, a.durationUs, a.flags != 0);
  if (!a.valid()) {
    ++r.flagged10;
    return;
  }
  const double f = a.hz();
  ++r.n10;
  if (std::fabs(f - c.nominalHz) > 0.01 * c.nominalHz) ++r.n1;
  if (f > 1.04 * c.nominalHz || f < 0.94 * c.nominalHz) ++r.n2;
}

void Quality::close_minute() {
  Accumulator a = minute;
  minute = Accumulator{};
  const bool gap = minuteGap;
  minuteGap = false;
  const int64_t end = a.startUs + MINUTE_US;
  if (end <= std::min(c.startUs, c.gridFromUs) || a.startUs >= c.endUs) return;
  const bool known = a.cycles > 0 && end > c.gridFromUs;
  if (a.startUs >= c.startUs && rows) {
    rows->value(ValueLevel::Minute, a.startUs, a.cycles, a.durationUs, a.flags != 0);
    rows->grid_minute(a.startUs, known, grid_us() / double(US_PER_S), gap);
  }
  // The curve: the latest value of each step; a step with a gap breaks it.
  if (a.startUs < c.startUs) return;
  if (!curvePending) curveLatest = CurvePoint{end, true, 0};
  curvePending = true;
  if (!known || gap) curveLatest.known = false;
  if (known) {
    curveLatest.atUs = end;
    curveLatest.gridTimeS = grid_us() / double(US_PER_S);
  }
  if (end % curveStepUs == 0 || end >= c.endUs) {
    if (!curveLatest.known && r.curve.size() && !r.curve.back().known) {
      r.curve.back().atUs = end;
    } else {
      r.curve.push_back(curveLatest);
      if (!curveLatest.known) r.curve.back().atUs = end;
    }
    curvePending = false;
  }
}

void Quality::second_figures(const Accumulator& a) {
  if (!a.valid()) {
    ++r.flaggedSeconds;
    if (excursion && !excursionCounted &&
        a.startUs + SECOND_US - excursionStartUs > c.area.restoreMinutes * MINUTE_US) {
      ++(excursionSign > 0 ? r.excursionsAbove : r.excursionsBelow);
      excursionCounted = true;
    }
    return;
  }
  const double f = a.hz(), d = (f - c.nominalHz) * 1000;  // mHz
  if (!r.haveValues) r.lowestSecondHz = r.highestSecondHz = f;
  r.haveValues = true;
  r.lowestSecondHz = std::min(r.lowestSecondHz, f);
  r.highestSecondHz = std::max(r.highestSecondHz, f);
  ++r.seconds;
  sumMhz += d;
  sumSqMhz += d * d;
  const double bin = (f - histogramFirstHz) / (HISTOGRAM_BIN_MHZ / 1000);
  histogram[size_t(std::clamp(bin, 0.0, double(histogram.size() - 1)))]++;
  const double pageBin = (d - r.pageHistogramFirstMhz) / PAGE_BIN_MHZ;
  if (pageBin >= 0 && pageBin < double(r.pageHistogram.size())) r.pageHistogram[size_t(pageBin)]++;
  if (d > c.area.standardMhz) ++r.aboveStandardS;
  if (d < -c.area.standardMhz) ++r.belowStandardS;
  if (d > c.area.maxDeviationMhz) ++r.aboveMaxDeviationS;
  if (d < -c.area.maxDeviationMhz) ++r.belowMaxDeviationS;
  for (int k = 0; k < 3; ++k) {
    if (d > BANDS_MHZ[k]) ++r.aboveBandS[k];
    if (d < -BANDS_MHZ[k]) ++r.belowBandS[k];
  }
  // 15-minute blocks of standard time.
  const int64_t key = floor_to(a.startUs, QUARTER_HOUR_US);
  if (key != quarterKey) close_quarter();
  quarterKey = key;
  ++quarterN;
  quarterSum += d;
  quarterSumSq += d * d;
  // Excursions beyond twice the standard range that are not back by the time to restore.
  if (excursion && std::fabs(d) <= c.area.returnMhz) {
    excursion = false;
  } else if (excursion && !excursionCounted &&
             a.startUs + SECOND_US - excursionStartUs > c.area.restoreMinutes * MINUTE_US) {
    ++(excursionSign > 0 ? r.excursionsAbove : r.excursionsBelow);
    excursionCounted = true;
  }
  if (!excursion && std::fabs(d) > 2 * c.area.standardMhz) {
    excursion = true;
    excursionCounted = false;
    excursionSign = d > 0 ? 1 : -1;
    excursionStartUs = a.startUs;
  }
}

void Quality::close_quarter() {
  if (quarterN >= QUARTER_HOUR_MIN_VALUES) {
    const double n = double(quarterN), mean = quarterSum / n;
    quarterSds.push_back(float(std::sqrt(std::max(0.0, quarterSumSq / n - mean * mean))));
  }
  quarterN = 0;
  quarterSum = quarterSumSq = 0;
}

void Quality::second_events(const Accumulator& a) {
  const bool valid = a.valid();
  const double d = valid ? (a.hz() - c.nominalHz) * 1000 : 0;
  uint8_t kinds = 0;
  if (valid && std::fabs(d) > c.eventsBeyondMhz) kinds |= EVENT_FREQUENCY;
  if (secondHasRocof && std::fabs(secondMaxRocof) > c.rocofBeyondHzPerS) kinds |= EVENT_ROCOF;
  if (a.flags & SLICE_NO_VOLTAGE) kinds |= EVENT_VOLTAGE;
  if (eventOpen && a.startUs - lastTriggerEndUs > EVENT_MERGE_US) eventOpen = false;
  if (kinds) {
    if (!eventOpen) {
      r.events.push_back(GridEvent{a.startUs});
      eventOpen = true;
    }
    GridEvent& e = r.events.back();
    e.kinds |= kinds;
    lastTriggerEndUs = e.endUs = a.startUs + SECOND_US;
    e.backWithinUs = -1;
    awaitingBack = true;
  }
  if (!r.events.empty() && eventOpen) {
    GridEvent& e = r.events.back();
    if (valid && (!e.haveExtreme || std::fabs(d) > std::fabs(e.extremeMhz))) {
      e.haveExtreme = true;
      e.extremeMhz = d;
      e.extremeUs = a.startUs;
    }
    if (secondHasRocof && (!e.haveRocof || std::fabs(secondMaxRocof) > std::fabs(e.maxRocofHzPerS))) {
      e.haveRocof = true;
      e.maxRocofHzPerS = secondMaxRocof;
    }
  }
  if (!kinds && awaitingBack && valid && std::fabs(d) <= c.area.standardMhz) {
    r.events.back().backWithinUs = a.startUs;
    awaitingBack = false;
  }
  if (secondHasRocof && std::fabs(secondMaxRocof) > std::fabs(r.maxRocofHzPerS)) r.maxRocofHzPerS = secondMaxRocof;
}

void quality_day_readings(Quality* q, int day, uint64_t readings, uint64_t noVoltageReadings, uint64_t cyclesInside,
                          uint64_t cyclesOutside) {
  if (day < 0 || size_t(day) >= q->r.days.size()) return;
  DayQuality& d = q->r.days[size_t(day)];
  d.readings = readings;
  d.noVoltageReadings = noVoltageReadings;
  const double in = q->c.rateInCycles ? q->c.rateInCycles : 1, out = q->c.rateOutCycles ? q->c.rateOutCycles : 1;
  d.expectedReadings = double(cyclesInside) / in + double(cyclesOutside) / out + double(noVoltageReadings);
}

namespace {

// Nearest rank: the smallest value with at least p % of the values at or below it.
uint64_t rank_of(double p, uint64_t n) {
  auto k = uint64_t(std::ceil(p / 100.0 * double(n)));
  return std::clamp<uint64_t>(k, 1, n);
}

}  // namespace

void quality_finish(Quality* q, QualityResult* out) {
  q->close_quarter();
  QualityResult& r = q->r;
  const QualityConfig& c = q->c;
  // Readings the missing time would have held, at the rate inside the thresholds.
  const double in = c.rateInCycles ? c.rateInCycles : 1;
  for (DayQuality& d : r.days) d.expectedReadings += double(d.missingUs) / double(US_PER_S) * c.nominalHz / in;
  if (r.seconds) {
    const double n = double(r.seconds), mean = q->sumMhz / n;
    r.meanHz = c.nominalHz + mean / 1000;
    r.sdMhz = std::sqrt(std::max(0.0, q->sumSqMhz / n - mean * mean));
    for (int k = 0; k < 6; ++k) {
      const uint64_t want = rank_of(PERCENTILES[k], r.seconds);
      uint64_t seen = 0;
      for (size_t b = 0; b < q->histogram.size(); ++b) {
        seen += q->histogram[b];
        if (seen >= want) {
          r.percentileHz[k] = q->histogramFirstHz + (double(b) + 0.5) * HISTOGRAM_BIN_MHZ / 1000;
          break;
        }
      }
    }
  }
  std::vector<float>& sds = q->quarterSds;
  r.sd15Count = sds.size();
  if (!sds.empty()) {
    std::sort(sds.begin(), sds.end());
    r.sd15Quantile90Mhz = sds[rank_of(90, sds.size()) - 1];
    r.sd15Quantile99Mhz = sds[rank_of(99, sds.size()) - 1];
  }
  r.en50160Met = r.n10 > 0 && double(r.n1) <= 0.005 * double(r.n10) && r.n2 == 0;
  *out = std::move(r);
}
