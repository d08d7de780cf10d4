// The simulated grids judged as a grid engineer would judge a recording: by the
// statistics of 1-s means over seeded simulated days.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tsr/sources/sim_source.h"

namespace {

constexpr int SEC_PER_DAY = 86400;
constexpr int CYCLES_PER_SEC = 50;
constexpr double NO_VALUE = -1;
constexpr uint64_t SEED = 1;

struct Recording {
  std::vector<double> secHz;                // 1-s means; NO_VALUE for a second with the voltage lost
  std::vector<double> dayStartGridTimeSec;  // grid time ahead of true time as each day began
  std::vector<int> dayCycles;
  int lossStarts = 0;
  int days = 0;
};

constexpr int64_t US_PER_DAY = int64_t(SEC_PER_DAY) * 1000000;
constexpr int64_t NOMINAL_CYCLE_US = 1000000 / CYCLES_PER_SEC;

// Cycles one after the other, each lasting its period, as the recorder takes them.
Recording simulate_from(tsr::SimState& s, int days) {
  Recording r;
  r.days = days;
  r.secHz.reserve(size_t(days) * SEC_PER_DAY);
  bool inLoss = false;
  double gridTime = s.grid.gridTimeSec;
  int64_t startUs = 0;
  for (int d = 0; d < days; ++d) {
    r.dayStartGridTimeSec.push_back(gridTime);
    std::vector<double> sum(SEC_PER_DAY, 0);
    std::vector<int> n(SEC_PER_DAY, 0);
    std::vector<bool> lost(SEC_PER_DAY, false);
    int cycles = 0;
    for (; startUs < US_PER_DAY; ++cycles) {
      const size_t sec = size_t(startUs / 1000000);
      tsr::Sample x = tsr::sim_next(s, uint32_t(startUs / 1000));
      startUs += x.voltage ? x.periodUs : NOMINAL_CYCLE_US;
      if (!x.voltage) {
        r.lossStarts += !inLoss;
        inLoss = lost[sec] = true;
        continue;
      }
      inLoss = false;
      sum[sec] += 1e6 / x.periodUs, ++n[sec];
      gridTime += 1.0 / CYCLES_PER_SEC - x.periodUs * 1e-6;
    }
    startUs -= US_PER_DAY;
    r.dayCycles.push_back(cycles);
    for (size_t sec = 0; sec < size_t(SEC_PER_DAY); ++sec)
      r.secHz.push_back(lost[sec] || n[sec] == 0 ? NO_VALUE : sum[sec] / n[sec]);
  }
  return r;
}

Recording simulate(tsr::SimProfile profile, uint64_t seed, int days) {
  tsr::SimState s;
  tsr::sim_init(s, profile, seed);
  return simulate_from(s, days);
}

struct Stats {
  double sdHz = 0;
  double shareWithin100mHz = 0;
  double secBelow498PerDay = 0;
  double maxRocofHzS = 0;  // between neighbouring 1-s means
  double tripsPerDay = 0;
  double minNadirHz = 1, maxNadirHz = 0;  // below the running value before the trip
};

// A trip: the 1-s mean falls by fallHz within TRIP_WITHIN_SEC; its nadir is the lowest
// mean of the next half minute against the mean of the ten seconds before.
constexpr int TRIP_WITHIN_SEC = 2;

Stats stats_of(const Recording& r, double tripFallHz) {
  Stats st;
  const std::vector<double>& m = r.secHz;
  double sum = 0, sum2 = 0;
  long n = 0, within = 0, below = 0, trips = 0;
  for (size_t i = 0; i < m.size(); ++i) {
    if (m[i] == NO_VALUE) continue;
    double dev = m[i] - 50.0;
    sum += dev, sum2 += dev * dev, ++n;
    within += std::fabs(dev) <= 0.1;
    below += m[i] < 49.8;
    if (i > 0 && m[i - 1] != NO_VALUE) st.maxRocofHzS = std::max(st.maxRocofHzS, std::fabs(m[i] - m[i - 1]));
  }
  for (size_t i = 10; i + 30 < m.size(); ++i) {
    bool clean = true;
    for (size_t k = i - 10; k <= i + 30; ++k) clean = clean && m[k] != NO_VALUE;
    if (!clean || m[i] - m[i + TRIP_WITHIN_SEC] < tripFallHz) continue;
    double before = 0;
    for (size_t k = i - 10; k < i; ++k) before += m[k] / 10;
    double nadir = *std::min_element(m.begin() + long(i), m.begin() + long(i) + 30);
    st.minNadirHz = std::min(st.minNadirHz, before - nadir);
    st.maxNadirHz = std::max(st.maxNadirHz, before - nadir);
    ++trips;
    i += 120;  // one trip is counted once
  }
  double mean = sum / double(n);
  st.sdHz = std::sqrt(sum2 / double(n) - mean * mean);
  st.shareWithin100mHz = double(within) / double(n);
  st.secBelow498PerDay = double(below) / r.days;
  st.tripsPerDay = double(trips) / r.days;
  return st;
}

// Mean deviation from 50 Hz over a window of seconds after each full hour, all days.
std::vector<double> hourly_window_mean(const Recording& r, int fromSec, int toSec) {
  std::vector<double> out(24, 0);
  for (int h = 0; h < 24; ++h) {
    double sum = 0;
    int n = 0;
    for (int d = 0; d < r.days; ++d)
      for (int s = fromSec; s < toSec; ++s) {
        double v = r.secHz[size_t(d) * SEC_PER_DAY + size_t(h) * 3600 + size_t(s)];
        if (v != NO_VALUE) sum += v - 50.0, ++n;
      }
    out[size_t(h)] = n ? sum / n : 0;
  }
  return out;
}

double mean_abs(const std::vector<double>& v, const std::vector<int>& hours) {
  double sum = 0;
  for (int h : hours) sum += std::fabs(v[size_t(h)]);
  return sum / double(hours.size());
}

TEST(SimStatistics, ProfilesFollowTheirGridsFigures) {
  struct Figures {
    tsr::SimProfile profile;
    double sdLo, sdHi;          // of 1-s means, Hz
    double withinLo, withinHi;  // share of seconds within 50 Hz ± 100 mHz
    double belowHi;             // seconds a day below 49.8 Hz
    double rocofHi;             // Hz/s between 1-s means
    double tripFallHz;          // what counts as a trip on this grid
    double tripsLo, tripsHi;    // a day
    double nadirLo, nadirHi;    // below the value before the trip, Hz
  };
  const Figures cases[] = {
      {tsr::GRID_CE, 0.015, 0.025, 0.99, 1.0, 60, 0.12, 0.018, 1, 6, 0.015, 0.17},
      {tsr::GRID_GB, 0.045, 0.070, 0.85, 0.97, 600, 0.30, 0.080, 0.5, 5, 0.060, 0.45},
  };
  for (const Figures& f : cases) {
    SCOPED_TRACE(int(f.profile));
    constexpr int DAYS = 4;
    Recording r = simulate(f.profile, SEED, DAYS);
    Stats s = stats_of(r, f.tripFallHz);
    EXPECT_GE(s.sdHz, f.sdLo);
    EXPECT_LE(s.sdHz, f.sdHi);
    EXPECT_GE(s.shareWithin100mHz, f.withinLo);
    EXPECT_LE(s.shareWithin100mHz, f.withinHi);
    EXPECT_LE(s.secBelow498PerDay, f.belowHi);
    EXPECT_LE(s.maxRocofHzS, f.rocofHi);
    EXPECT_GE(s.tripsPerDay, f.tripsLo);
    EXPECT_LE(s.tripsPerDay, f.tripsHi);
    EXPECT_GE(s.minNadirHz, f.nadirLo);
    EXPECT_LE(s.maxNadirHz, f.nadirHi);
  }
}

// Frequency response holds the British grid's swings inside ±0.2 Hz: above 50.2 Hz never,
// below 49.8 Hz only after an infeed loss, and that less than daily.
TEST(SimStatistics, BritishSwingsAreHeldAndOnlyTripsLeaveTheNormalBand) {
  constexpr int DAYS = 6;
  const Recording r = simulate(tsr::GRID_GB, SEED, DAYS);
  const std::vector<double>& m = r.secHz;
  int dips = 0;
  size_t lastDip = 0;
  for (size_t i = 0; i < m.size(); ++i) {
    if (m[i] == NO_VALUE) continue;
    EXPECT_LT(m[i], 50.2) << i;
    if (m[i] >= 49.8) continue;
    // A trip began within the ten minutes before (its secondary recovery takes minutes): a
    // fall of 80 mHz within two seconds.
    bool trip = false;
    for (size_t k = i > 600 ? i - 600 : 2; k <= i && !trip; ++k)
      trip = m[k] != NO_VALUE && m[k - 2] != NO_VALUE && m[k - 2] - m[k] >= 0.08;
    EXPECT_TRUE(trip) << "below 49.8 Hz without a trip at second " << i;
    dips += dips == 0 || i - lastDip > 600;
    lastDip = i;
  }
  EXPECT_GE(dips, 1);
  EXPECT_LT(dips, DAYS);
}

TEST(SimStatistics, ContinentalDeviationsFollowTheScheduleChanges) {
  Recording r = simulate(tsr::GRID_CE, SEED, 4);
  // Between the first and the fourth minute after the change, and a quiet stretch long
  // after the quarter hour's change.
  std::vector<double> afterHour = hourly_window_mean(r, 60, 240);
  std::vector<double> afterQuarter = hourly_window_mean(r, 15 * 60 + 60, 15 * 60 + 240);
  std::vector<double> quiet = hourly_window_mean(r, 24 * 60, 29 * 60);
  // Generation steps up ahead of the morning load and down ahead of the evening's.
  for (int h : {6, 7}) EXPECT_GT(afterHour[size_t(h)], 0.025) << h;
  for (int h : {21, 22}) EXPECT_LT(afterHour[size_t(h)], -0.025) << h;
  const std::vector<int> ramps = {5, 6, 7, 8, 19, 20, 21, 22, 23}, night = {1, 2, 3, 4};
  EXPECT_GT(mean_abs(afterHour, ramps), 2 * mean_abs(afterHour, night));
  EXPECT_GT(mean_abs(afterHour, ramps), mean_abs(afterQuarter, ramps));
  EXPECT_GT(mean_abs(afterQuarter, ramps), mean_abs(quiet, ramps));
  for (int h = 0; h < 24; ++h) EXPECT_LT(std::fabs(afterHour[size_t(h)]), 0.11) << h;
}

double day_mean_deviation(const Recording& r, int d) {
  double sum = 0;
  int n = 0;
  for (int s = 0; s < SEC_PER_DAY; ++s) {
    double v = r.secHz[size_t(d) * SEC_PER_DAY + size_t(s)];
    if (v != NO_VALUE) sum += v - 50.0, ++n;
  }
  return sum / n;
}

// Grid time from the cycles: a correction day leads it back, so it stays within about
// ±30 s; a day's cycles are as many as its frequency gave.
TEST(SimStatistics, ContinentalWeeksHaveRareVoltageLossesAndGridTimeCorrections) {
  Recording r = simulate(tsr::GRID_CE, SEED, 28);
  double weeks = r.days / 7.0;
  EXPECT_GE(r.lossStarts / weeks, 0.25);
  EXPECT_LE(r.lossStarts / weeks, 2.5);
  int corrected = 0;
  for (int d = 0; d < r.days; ++d) {
    const double dayMean = day_mean_deviation(r, d), atStart = r.dayStartGridTimeSec[size_t(d)];
    EXPECT_LT(std::fabs(dayMean), 0.015) << d;  // a correction is 10 mHz, nothing more
    EXPECT_LT(std::fabs(atStart), 30) << d;
    if (std::fabs(dayMean) > 0.006) {
      ++corrected;
      EXPECT_GT(std::fabs(atStart), 20) << d;
      EXPECT_EQ(dayMean<0, atStart> 0) << "day " << d << " pushed grid time further off";
    }
    // Lost voltage aside, the day holds its mean frequency's cycles.
    EXPECT_NEAR(double(r.dayCycles[size_t(d)]), SEC_PER_DAY * (50 + dayMean), 8000) << d;
  }
  EXPECT_GE(corrected, 1);
  EXPECT_LE(corrected, 6);
}

// The sign rule on its own: a day that begins with grid time past its band is held at
// 49.990 or 50.010 Hz, the way back.
TEST(SimStatistics, ACorrectionDayLeadsGridTimeBack) {
  struct Case {
    double gridTimeSec, meanHz;
  };
  for (const Case& c : {Case{25, 49.990}, Case{-25, 50.010}, Case{12, 50.0}}) {
    tsr::SimState s;
    tsr::sim_init(s, tsr::GRID_CE, SEED);
    s.grid.gridTimeSec = c.gridTimeSec;
    const Recording r = simulate_from(s, 1);
    EXPECT_NEAR(50 + day_mean_deviation(r, 0), c.meanHz, 0.004) << c.gridTimeSec;
    const double back = r.dayStartGridTimeSec[0] - s.grid.gridTimeSec;  // what the day did
    if (c.meanHz != 50.0) { EXPECT_GT(back * c.gridTimeSec, 0) << c.gridTimeSec; }
  }
}

}  // namespace
