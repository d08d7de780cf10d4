// The report's figures on recordings the test makes: the true mains cycles are known
// here, the recorder's readings are made from them, and every figure is checked against
// a plain reference computed from the true cycles, cycle by cycle.
#include "report/quality.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "common/timeline.h"

namespace {

constexpr int64_t S = 1000000;  // microseconds
constexpr int64_t DAY = 86400 * S;
constexpr int64_t DAY0 = 10000 * DAY;  // 1997-05-19, a midnight of standard time

struct Cycle {
  int64_t endUs;
  uint16_t periodUs;
  bool recorded;  // false: the recorder was off, or nothing later tells of it
  bool reading = false;
};

struct Recording {
  double nominalHz = 50;
  int every = 1;  // a reading every so many cycles
  std::vector<Cycle> cycles;
  // Spans without voltage: no cycles; [from, to) in microseconds.
  std::vector<std::pair<int64_t, int64_t>> outages, offSpans;
  struct Reading {
    int64_t dayStartUs;
    uint32_t ticks;
    uint16_t period;
  };
  std::vector<Reading> readings;
};

uint32_t ticks_at(int64_t usOfDay) { return uint32_t(usOfDay * 1193180 / (65536LL * S)); }

constexpr double TRIP_HZ = 0.7;
constexpr int64_t PLATEAU_US = 18 * 60 * S;
constexpr double PLATEAU_HZ = 0.12;

// A wandering frequency; a trip (a fall of 700 mHz in 1.5 s, back over a minute) at
// tripUs; 120 mHz too high for 18 minutes from plateauUs (when not 0).
double frequency_at(double nominal, int64_t t, int64_t tripUs, int64_t plateauUs) {
  const double s = double(t) / S;
  double f = nominal + 0.02 * std::sin(s / 47.0) + 0.015 * std::sin(s / 11.0);
  const double since = double(t - tripUs) / S;
  if (since > 0 && since < 1.5) f -= TRIP_HZ * since / 1.5;
  if (since >= 1.5 && since < 61.5) f -= TRIP_HZ * (61.5 - since) / 60.0;
  if (plateauUs && t >= plateauUs && t < plateauUs + PLATEAU_US) f += PLATEAU_HZ;
  return f;
}

// The recorder, as its rules have it when the deviation is 0: a reading every `every`
// cycles, each holding its period for the cycles after it (they last what it says, so
// the recording describes the cycles exactly); a loss recorded once; after a loss and
// after being off the first cycle recorded at once.
Recording record(double nominal, int every, int64_t fromUs, int64_t toUs, int64_t tripUs, int64_t plateauUs,
                 std::vector<std::pair<int64_t, int64_t>> outages, std::vector<std::pair<int64_t, int64_t>> off) {
  Recording r;
  r.nominalHz = nominal;
  r.every = every;
  r.outages = outages;
  r.offSpans = off;
  int64_t t = fromUs;
  int sinceReading = every;  // the first cycle is recorded
  uint16_t held = 0;
  auto inside = [](const std::vector<std::pair<int64_t, int64_t>>& spans, int64_t at) {
    for (auto [a, b] : spans)
      if (at >= a && at < b) return true;
    return false;
  };
  bool lost = false, wasOff = false;
  while (t < toUs) {
    if (inside(outages, t)) {
      if (!lost) {
        const int64_t day = t / DAY * DAY;
        r.readings.push_back({day, ticks_at(t - day), 0xFFFF});
      }
      lost = true;
      t += 1000;
      continue;
    }
    uint16_t p = sinceReading + 1 >= every || lost
                     ? uint16_t(std::lround(1e6 / frequency_at(nominal, t, tripUs, plateauUs)))
                     : held;
    const int64_t end = t + p;
    const bool on = !inside(off, end);
    const int64_t day = end / DAY * DAY;
    if (day != (end - p) / DAY * DAY) sinceReading = every;  // a new day starts at once
    bool due = ++sinceReading >= every || lost || (on && wasOff);
    if (due) {
      sinceReading = 0;
      held = p;
    } else {
      p = held;
    }
    r.cycles.push_back({t + p, p, on, due && on});
    if (due && on) r.readings.push_back({day, ticks_at(t + p - day), p});
    lost = false;
    wasOff = !on;
    t += p;
  }
  // The cycles held after the last reading before the recorder went off (or stopped)
  // are known to nobody; for the references those, and the time before and after the
  // recording, are as if the recorder was off.
  bool later = false;
  for (size_t i = r.cycles.size(); i-- > 0;) {
    Cycle& c = r.cycles[i];
    if (!c.recorded) later = false;
    if (c.reading) later = true;
    if (!later) c.recorded = false;
  }
  r.offSpans = {{0, fromUs}};
  for (size_t i = 0; i < r.cycles.size(); ++i) {
    if (r.cycles[i].recorded) continue;
    size_t j = i;
    while (j + 1 < r.cycles.size() && !r.cycles[j + 1].recorded) ++j;
    r.offSpans.push_back(
        {r.cycles[i].endUs - r.cycles[i].periodUs, j + 1 < r.cycles.size() ? r.cycles[j].endUs : INT64_MAX});
    i = j;
  }
  if (r.cycles.back().recorded) r.offSpans.push_back({r.cycles.back().endUs, INT64_MAX});
  return r;
}

// ---- The references, from the true cycles.

struct Value {
  uint64_t cycles = 0, duration = 0;
  bool flagged = false;
  double hz() const { return double(cycles) * 1e6 / double(duration); }
};

bool touches(const std::vector<std::pair<int64_t, int64_t>>& spans, int64_t a, int64_t b) {
  for (auto [x, y] : spans)
    if (x < b && y > a) return true;
  return false;
}

std::map<int64_t, Value> reference_values(const Recording& r, int64_t step, int64_t from, int64_t to) {
  std::map<int64_t, Value> v;
  for (int64_t a = from; a < to; a += step)
    v[a].flagged = touches(r.outages, a, a + step) || touches(r.offSpans, a, a + step);
  for (const Cycle& c : r.cycles) {
    if (!c.recorded || c.endUs < from || c.endUs >= to) continue;
    Value& x = v[from + (c.endUs - from) / step * step];
    ++x.cycles;
    x.duration += c.periodUs;
  }
  return v;
}

struct Rows : QualityRows {
  std::map<int64_t, Value> seconds, tens;
  void value(ValueLevel level, int64_t startUs, uint64_t cycles, uint64_t durationUs, bool flagged) override {
    if (level == ValueLevel::Minute) return;
    (level == ValueLevel::Second ? seconds : tens)[startUs] = Value{cycles, durationUs, flagged};
  }
  void grid_minute(int64_t, bool, double, bool) override {}
};

struct ReportRun {
  Rows rows;
  QualityResult result;
  QualityConfig cfg;
};

ReportRun run_report(const Recording& rec, int64_t from, int64_t to, HoldRule rule) {
  ReportRun run;
  run.cfg.nominalHz = rec.nominalHz;
  run.cfg.area = AREA_RULES[0];
  run.cfg.startUs = from;
  run.cfg.endUs = to;
  run.cfg.gridFromUs = from;
  run.cfg.rateInCycles = run.cfg.rateOutCycles = uint32_t(rec.every);
  Quality* q = quality_new(run.cfg, &run.rows);
  Timeline t;
  timeline_begin(&t, quality_sink(q), from, rule, uint16_t(1e6 / rec.nominalHz));
  int64_t day = -1;
  for (const Recording::Reading& x : rec.readings) {
    if (x.dayStartUs != day) timeline_day(&t, day = x.dayStartUs);
    timeline_reading(&t, x.ticks, x.period);
  }
  timeline_end(&t, to);
  quality_finish(q, &run.result);
  quality_delete(q);
  return run;
}

struct Case {
  const char* name;
  double nominal;
  int every;
  // Of a 1-s and of a 10-s value: where a count starts afresh (at the start, after a
  // loss) the ticks place the cycles within 55 ms, and a reading every cycle narrows that
  // down only tick by tick; sparse readings stay that far off. A cycle that ends near the
  // edge of an interval may go into its neighbour.
  double hzTolerance1s, hzTolerance10s;
  double countSlack;  // seconds beyond a band, values beyond EN 50160's limits
};

class ReportFigures : public ::testing::TestWithParam<Case> {};

// Half an hour on either side of midnight with a trip, 12 s without voltage and the
// recorder off for 30 s.
TEST_P(ReportFigures, MatchTheReferenceOfTheTrueCycles) {
  const Case& k = GetParam();
  const int64_t from = DAY0 + DAY - 1800 * S, to = DAY0 + DAY + 1800 * S;
  const int64_t trip = DAY0 + DAY - 600 * S + 300000;
  const int64_t outA = DAY0 + DAY + 300 * S + 500000, outB = outA + 12 * S;
  const int64_t offA = DAY0 + DAY + 900 * S + 500000, offB = offA + 30 * S;
  const int64_t plateau = DAY0 + DAY + 1000 * S;
  const Recording rec = record(k.nominal, k.every, from, to, trip, plateau, {{outA, outB}}, {{offA, offB}});
  const ReportRun run = run_report(rec, DAY0, DAY0 + 2 * DAY, HoldRule{uint32_t(k.every), false});
  const QualityResult& r = run.result;

  // 1-s and 10-s values: the flags everywhere, the frequency where there is no flag.
  for (auto [step, got, tolerance] :
       {std::tuple{S, &run.rows.seconds, k.hzTolerance1s}, std::tuple{10 * S, &run.rows.tens, k.hzTolerance10s}}) {
    const auto want = reference_values(rec, step, from, to);
    for (const auto& [at, w] : want) {
      ASSERT_TRUE(got->count(at)) << at;
      const Value& g = got->at(at);
      ASSERT_EQ(g.flagged, w.flagged) << "step " << step << " at " << (at - from) / S;
      if (w.flagged) continue;
      ASSERT_NEAR(g.hz(), w.hz(), tolerance) << "step " << step << " at " << (at - from) / S;
    }
    // Outside the recording: flagged, nothing measured.
    EXPECT_TRUE(got->at(DAY0 + 3600 * S).flagged);
    EXPECT_EQ(got->at(DAY0 + 3600 * S).cycles, 0u);
  }

  // EN 50160 and the statistics of the 1-s values.
  const auto tens = reference_values(rec, 10 * S, DAY0, DAY0 + 2 * DAY);
  uint64_t n = 0, n1 = 0, n2 = 0;
  for (const auto& [at, v] : tens) {
    if (v.flagged || !v.cycles) continue;
    ++n;
    n1 += std::fabs(v.hz() - k.nominal) > 0.01 * k.nominal;
    n2 += v.hz() > 1.04 * k.nominal || v.hz() < 0.94 * k.nominal;
  }
  EXPECT_EQ(r.n10, n);
  EXPECT_NEAR(double(r.n1), double(n1), k.countSlack);
  EXPECT_EQ(r.n2, n2);
  EXPECT_EQ(r.en50160Met, r.n1 * 200 <= n && n2 == 0);
  std::vector<double> values;
  double sum = 0;
  uint64_t beyond50[2] = {}, beyond100[2] = {};
  for (const auto& [at, v] : reference_values(rec, S, DAY0, DAY0 + 2 * DAY)) {
    if (v.flagged || !v.cycles) continue;
    const double d = (v.hz() - k.nominal) * 1000;
    values.push_back(v.hz());
    sum += v.hz();
    beyond50[0] += d > 50, beyond50[1] += d<-50, beyond100[0] += d> 100, beyond100[1] += d < -100;
  }
  ASSERT_EQ(r.seconds, values.size());
  const double mean = sum / double(values.size());
  double sq = 0;
  for (double v : values) sq += (v - mean) * (v - mean);
  EXPECT_NEAR(r.meanHz, mean, k.hzTolerance10s);
  EXPECT_NEAR(r.sdMhz, std::sqrt(sq / double(values.size())) * 1000, 1000 * k.hzTolerance10s);
  std::sort(values.begin(), values.end());
  for (int i = 0; i < 6; ++i) {
    const auto rank = size_t(std::ceil(PERCENTILES[i] / 100 * double(values.size())));
    EXPECT_NEAR(r.percentileHz[i], values[rank - 1], 0.00005 + k.hzTolerance1s) << PERCENTILES[i];
  }
  EXPECT_NEAR(double(r.aboveStandardS), double(beyond50[0]), k.countSlack);
  EXPECT_NEAR(double(r.belowStandardS), double(beyond50[1]), k.countSlack);
  EXPECT_NEAR(double(r.aboveBandS[1]), double(beyond100[0]), k.countSlack);
  EXPECT_NEAR(double(r.belowBandS[1]), double(beyond100[1]), k.countSlack);
  EXPECT_GT(beyond100[1], 30u);  // the trip is in there
  if (k.nominal == 50) { EXPECT_GT(n1, 0u); }

  // Excursions beyond 100 mHz not back within 25 mHz in 15 minutes: the plateau only.
  uint64_t excursions[2] = {};
  std::vector<double> sds;
  {
    bool in = false, counted = false;
    int sign = 0;
    int64_t start = 0, quarter = -1;
    std::vector<double> block;
    auto close_block = [&] {
      if (block.size() >= 450) {
        double m = 0, q = 0;
        for (double v : block) m += v;
        m /= double(block.size());
        for (double v : block) q += (v - m) * (v - m);
        sds.push_back(std::sqrt(q / double(block.size())));
      }
      block.clear();
    };
    for (const auto& [at, v] : reference_values(rec, S, DAY0, DAY0 + 2 * DAY)) {
      const bool valid = !v.flagged && v.cycles;
      const double d = valid ? (v.hz() - k.nominal) * 1000 : 0;
      if (valid && at / (900 * S) != quarter) close_block(), quarter = at / (900 * S);
      if (valid) block.push_back(d);
      if (in && valid && std::fabs(d) <= 25) {
        in = false;
      } else if (in && !counted && at + S - start > 15 * 60 * S) {
        ++excursions[sign > 0 ? 0 : 1];
        counted = true;
      }
      if (!in && valid && std::fabs(d) > 100) in = true, counted = false, sign = d > 0 ? 1 : -1, start = at;
    }
    close_block();
  }
  EXPECT_EQ(r.excursionsAbove, excursions[0]);
  EXPECT_EQ(r.excursionsBelow, excursions[1]);
  EXPECT_EQ(excursions[0], 1u);
  std::sort(sds.begin(), sds.end());
  ASSERT_EQ(r.sd15Count, sds.size());
  ASSERT_GE(sds.size(), 3u);
  EXPECT_NEAR(r.sd15Quantile90Mhz, sds[size_t(std::ceil(0.9 * double(sds.size()))) - 1], 1e4 * k.hzTolerance10s);
  EXPECT_NEAR(r.sd15Quantile99Mhz, sds[size_t(std::ceil(0.99 * double(sds.size()))) - 1], 1e4 * k.hzTolerance10s);

  // Grid time: the recorded cycles, each moving the grid clock by the nominal period
  // less its own; at the end of each day.
  double grid[2] = {};
  for (const Cycle& c : rec.cycles)
    if (c.recorded) grid[c.endUs >= DAY0 + DAY] += 1e6 / k.nominal - c.periodUs;
  ASSERT_EQ(r.days.size(), 2u);
  EXPECT_NEAR(r.days[0].gridTimeEndS, grid[0] / 1e6, 1e-3);
  EXPECT_NEAR(r.days[1].gridTimeEndS, (grid[0] + grid[1]) / 1e6, 1e-3);

  // Completeness: the readings of each day, the missing time, the gaps over 10 s.
  uint64_t perDay[2] = {};
  for (const auto& x : rec.readings) ++perDay[x.dayStartUs == DAY0 + DAY];
  EXPECT_EQ(r.days[0].readings, 0u);  // the run was not told: only the day files know
  const double tick = 65536.0 * S / 1193180;
  EXPECT_NEAR(double(r.days[0].missingUs), double(DAY - 1800 * S), 2 * tick + 1e6 / k.nominal * k.every);
  EXPECT_NEAR(double(r.days[1].noVoltageUs), double(outB - outA), 2 * tick + 1e6 / k.nominal);
  ASSERT_EQ(r.gaps.size(), 4u);  // before, the loss, the recorder off, after
  EXPECT_EQ(r.gaps[1].kind, SpanKind::NoVoltage);
  EXPECT_NEAR(double(r.gaps[1].fromUs), double(outA), 2 * tick);
  EXPECT_EQ(r.gaps[2].kind, SpanKind::Missing);
  EXPECT_NEAR(double(r.gaps[2].fromUs), double(offA), 2 * tick + 1e6 / k.nominal * k.every);
  EXPECT_NEAR(double(r.gaps[2].toUs), double(offB), 2 * tick + 1e6 / k.nominal * k.every);
}

struct RefEvent {
  int64_t start, end;
  bool frequency = false, rocof = false, voltage = false;
  double extremeMhz = 0;
  int64_t extremeAt = 0, backAt = -1;
};

// Events from the true cycles: seconds beyond 100 mHz, a 500 ms RoCoF beyond 0.1 Hz/s
// (100 ms slices, the mean of the latest five against the five before), or without
// voltage; closer than 30 s merged; back within 50 mHz at the first such second after.
std::vector<RefEvent> reference_events(const Recording& rec, int64_t from, int64_t to) {
  const auto slices = reference_values(rec, 100000, from, to);
  const auto seconds = reference_values(rec, S, from, to);
  std::vector<std::pair<int64_t, Value>> sl(slices.begin(), slices.end());
  std::map<int64_t, double> rocof;  // per second, the largest size
  for (size_t k = 9; k < sl.size(); ++k) {
    uint64_t c[2] = {}, d[2] = {};
    bool ok = true;
    for (size_t j = k - 9; j <= k; ++j) {
      ok = ok && !sl[j].second.flagged && sl[j].second.cycles;
      c[j > k - 5] += sl[j].second.cycles;
      d[j > k - 5] += sl[j].second.duration;
    }
    if (!ok) continue;
    const double rate = (double(c[1]) * 1e6 / double(d[1]) - double(c[0]) * 1e6 / double(d[0])) / 0.5;
    const int64_t sec = sl[k].first / S * S;
    if (!rocof.count(sec) || std::fabs(rate) > std::fabs(rocof[sec])) rocof[sec] = rate;
  }
  std::vector<RefEvent> out;
  int64_t lastTrigger = INT64_MIN / 2;
  bool waiting = false;
  for (const auto& [at, v] : seconds) {
    const bool valid = !v.flagged && v.cycles;
    const double dev = valid ? (v.hz() - rec.nominalHz) * 1000 : 0;
    const bool f = valid && std::fabs(dev) > 100, r = rocof.count(at) && std::fabs(rocof.at(at)) > 0.1;
    const bool u = touches(rec.outages, at, at + S);
    const bool open = !out.empty() && at - lastTrigger <= 30 * S;
    if (f || r || u) {
      if (!open) out.push_back({at, at + S});
      RefEvent& e = out.back();
      e.frequency |= f, e.rocof |= r, e.voltage |= u;
      e.end = at + S;
      e.backAt = -1;
      lastTrigger = e.end;
      waiting = true;
    }
    if (valid && (f || r || u || open) && std::fabs(dev) > std::fabs(out.back().extremeMhz)) {
      out.back().extremeMhz = dev;
      out.back().extremeAt = at;
    }
    if (!(f || r || u) && waiting && valid && std::fabs(dev) <= 50) {
      out.back().backAt = at;
      waiting = false;
    }
  }
  return out;
}

TEST_P(ReportFigures, EventsAreTheTripsAndTheLossPlacedInTheRecording) {
  const Case& k = GetParam();
  const int64_t from = DAY0 + DAY - 1800 * S, to = DAY0 + DAY + 1800 * S;
  const int64_t trip = DAY0 + DAY + 1200 * S + 700000;  // after midnight, after the loss
  const int64_t outA = DAY0 + DAY + 300 * S + 500000, outB = outA + 12 * S;
  const Recording rec = record(k.nominal, k.every, from, to, trip, 0, {{outA, outB}}, {});
  const ReportRun run = run_report(rec, DAY0, DAY0 + 2 * DAY, HoldRule{uint32_t(k.every), false});
  const auto want = reference_events(rec, from, to);
  ASSERT_EQ(want.size(), 2u);  // the loss, the trip
  ASSERT_EQ(run.result.events.size(), want.size());
  const double slack = k.every > 1 ? S : 0;
  for (size_t i = 0; i < want.size(); ++i) {
    const GridEvent& g = run.result.events[i];
    const RefEvent& w = want[i];
    SCOPED_TRACE(i);
    EXPECT_NEAR(double(g.startUs), double(w.start), slack);
    EXPECT_NEAR(double(g.endUs), double(w.end), slack);
    EXPECT_EQ(bool(g.kinds & EVENT_FREQUENCY), w.frequency);
    EXPECT_EQ(bool(g.kinds & EVENT_VOLTAGE), w.voltage);
    EXPECT_NEAR(g.extremeMhz, w.extremeMhz, 1000 * k.hzTolerance1s);
    EXPECT_NEAR(double(g.extremeUs), double(w.extremeAt), slack);
    EXPECT_NEAR(double(g.backWithinUs), double(w.backAt), slack);
  }
  const GridEvent& t = run.result.events[1];
  EXPECT_TRUE(t.kinds & EVENT_ROCOF);
  EXPECT_NEAR(t.maxRocofHzPerS, -TRIP_HZ / 1.5, 0.05);  // the fall's own slope
  EXPECT_NEAR(double(t.startUs), double(trip / S * S), 2 * S);
  EXPECT_NEAR(t.extremeMhz, -1000 * TRIP_HZ, 40);
  EXPECT_NEAR(double(t.extremeUs - t.startUs), 1.5 * S, 1.5 * S);
  EXPECT_TRUE(run.result.events[0].kinds & EVENT_VOLTAGE);
}

INSTANTIATE_TEST_SUITE_P(Recordings, ReportFigures,
                         ::testing::Values(Case{"every_cycle_50_hz", 50, 1, 1e-4, 5e-5, 0},
                                           Case{"every_cycle_60_hz", 60, 1, 1e-4, 5e-5, 0},
                                           Case{"every_25th_cycle_50_hz", 50, 25, 3e-2, 2e-3, 3}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
