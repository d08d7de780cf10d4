// Sites of one simulated grid: one grid whenever each site started, seen later by the
// farther sites, with noise of each site's own.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tsr/sources/sim_source.h"

namespace {

using namespace tsr;

constexpr uint32_t CYCLE_MS = 20;
constexpr uint64_t GRID_SEED = 7;

SimState site(uint32_t delayMs, uint64_t localSeed, uint32_t tripEverySec = 0) {
  SimState s;
  sim_init(s, GRID_CE, GRID_SEED);
  sim_join_grid(s, delayMs, tripEverySec, localSeed);
  return s;
}

double hz(const Sample& x) { return 1e6 / x.periodUs; }

TEST(SimOneGrid, SitesStartedApartSeeOneGridAndTheFartherOneLater) {
  SimState early = site(0, 1), late = site(0, 1), far = site(300, 1);
  for (uint32_t t = 1000; t < 40000; t += CYCLE_MS) sim_next(early, t);  // started 39 s before the others
  std::vector<uint16_t> a, b;
  for (uint32_t t = 40000; t < 45000; t += CYCLE_MS) {
    a.push_back(sim_next(early, t).periodUs);
    b.push_back(sim_next(late, t).periodUs);
  }
  EXPECT_EQ(a, b);
  // The far site at t sees what the near one saw at t - 300 ms, with noise of its own moment.
  SimState near = site(0, 1);
  int close = 0, n = 0;
  for (uint32_t t = 50000; t < 52000; t += CYCLE_MS, ++n)
    close += std::abs(int(sim_next(far, t + 300).periodUs) - int(sim_next(near, t).periodUs)) <= 3;
  EXPECT_EQ(close, n);
}

TEST(SimOneGrid, EachSiteHasItsOwnNoiseAroundTheSameGrid) {
  SimState a = site(0, 1), b = site(0, 2);
  int differ = 0;
  double worst = 0;
  for (uint32_t t = 60000; t < 70000; t += CYCLE_MS) {
    double fa = hz(sim_next(a, t)), fb = hz(sim_next(b, t));
    differ += fa != fb;
    worst = std::max(worst, std::fabs(fa - fb));
  }
  EXPECT_GT(differ, 100);
  EXPECT_LT(worst, 0.02);  // measurement noise only: a few mHz
}

TEST(SimOneGrid, PlacedTripsFallAtTheirSecondAtEverySite) {
  constexpr uint32_t EVERY = 30;
  SimState s = site(0, 3, EVERY), d = site(500, 4, EVERY);
  double before = 0;
  for (uint32_t t = 29000; t < 30000; t += CYCLE_MS) before = std::max(before, hz(sim_next(s, t)));
  double after = hz(sim_next(s, 30000 + 5 * CYCLE_MS));
  EXPECT_GT(before - after, PLACED_TRIP_HZ * 0.8);
  // 500 ms later at the far site: not yet when the near one has it, then the same.
  double farBefore = 0;
  for (uint32_t t = 29500; t < 30500; t += CYCLE_MS) farBefore = std::max(farBefore, hz(sim_next(d, t)));
  EXPECT_LT(before - farBefore, 0.05);
  EXPECT_NEAR(hz(sim_next(d, 30500 + 5 * CYCLE_MS)), after, 0.02);
}

}  // namespace
