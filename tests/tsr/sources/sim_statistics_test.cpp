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
  std::vector<double> secHz;  // 1-s means; NO_VALUE for a second with the voltage lost
  int lossStarts = 0;
  int days = 0;
};

Recording simulate(tsr::SimProfile profile, uint64_t seed, int days) {
  Recording r;
  r.days = days;
  r.secHz.reserve(size_t(days) * SEC_PER_DAY);
  tsr::SimState s;
  tsr::sim_init(s, profile, seed);
  bool inLoss = false;
  for (int d = 0; d < days; ++d) {
    for (int sec = 0; sec < SEC_PER_DAY; ++sec) {
      double sum = 0;
      bool lost = false;
      for (int c = 0; c < CYCLES_PER_SEC; ++c) {
        tsr::Sample x = tsr::sim_next(s, uint32_t(sec * 1000 + c * 20));
        if (!x.voltage) {
          r.lossStarts += !inLoss;
          inLoss = lost = true;
          continue;
        }
        inLoss = false;
        sum += 1e6 / x.periodUs;
      }
      r.secHz.push_back(lost ? NO_VALUE : sum / CYCLES_PER_SEC);
    }
  }
  return r;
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
      {tsr::GRID_GB, 0.045, 0.070, 0.85, 0.97, 600, 0.30, 0.080, 0.5, 5, 0.080, 0.45},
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
  // The British grid leaves the normal band now and then; the Continental one hardly.
  Stats gb = stats_of(simulate(tsr::GRID_GB, 2, 2), 0.08);
  EXPECT_GE(gb.secBelow498PerDay, 5);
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

TEST(SimStatistics, ContinentalWeeksHaveRareVoltageLossesAndGridTimeCorrections) {
  Recording r = simulate(tsr::GRID_CE, SEED, 28);
  double weeks = r.days / 7.0;
  EXPECT_GE(r.lossStarts / weeks, 0.25);
  EXPECT_LE(r.lossStarts / weeks, 2.5);
  int corrected = 0;
  for (int d = 0; d < r.days; ++d) {
    double sum = 0;
    int n = 0;
    for (int s = 0; s < SEC_PER_DAY; ++s) {
      double v = r.secHz[size_t(d) * SEC_PER_DAY + size_t(s)];
      if (v != NO_VALUE) sum += v - 50.0, ++n;
    }
    double dayMean = sum / n;
    EXPECT_LT(std::fabs(dayMean), 0.015) << d;  // a correction is 10 mHz, nothing more
    corrected += std::fabs(dayMean) > 0.006;
  }
  EXPECT_GE(corrected, 1);
  EXPECT_LE(corrected, 10);
}

}  // namespace
