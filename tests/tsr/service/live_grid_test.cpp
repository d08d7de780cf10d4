// The live grid figures of the metrics page from cycles with their moments.
#include "tsr/service/live_grid.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Cycles of a frequency changing at hzPerS from 50 Hz, for seconds, from moment 0; a
// reference grid time summed cycle by cycle as (1/fn - period).
struct Fed {
  double gridUs = 0;
  int64_t endMs = 0;
};
Fed feed(tsr::LiveGrid& g, double hzPerS, double seconds, int64_t fromUs = 0) {
  Fed f;
  double t = double(fromUs);
  while (t < fromUs + seconds * 1e6) {
    const auto p = uint16_t(std::lround(1e6 / (50.0 + hzPerS * (t - fromUs) / 1e6)));
    t += p;
    f.gridUs += 20000.0 - p;
    tsr::live_grid_cycle(g, int64_t(t / 1000), true, p);
  }
  f.endMs = int64_t(t / 1000);
  return f;
}

TEST(LiveGrid, RocofGridTimeAndTheExtremesSinceTheLastPage) {
  const struct { double hzPerS; } cases[] = {{-0.3}, {0.0}, {0.2}};
  for (const auto& c : cases) {
    tsr::LiveGrid g;
    tsr::live_grid_reset(g, 50);
    EXPECT_FALSE(tsr::live_grid_take(g).haveRocof);
    const Fed fed = feed(g, c.hzPerS, 3.0);
    tsr::LiveGridFigures f = tsr::live_grid_take(g);
    ASSERT_TRUE(f.haveRocof);
    EXPECT_NEAR(f.rocofHzPerS, c.hzPerS, 0.05);
    EXPECT_NEAR(f.gridTimeS, fed.gridUs / 1e6, 1e-9);
    ASSERT_TRUE(f.haveExtremes);
    EXPECT_NEAR(f.lowestHz, std::min(50.0, 50.0 + 3 * c.hzPerS), 0.02);
    EXPECT_NEAR(f.highestHz, std::max(50.0, 50.0 + 3 * c.hzPerS), 0.02);
    // Taken: the extremes start afresh, the rest goes on.
    f = tsr::live_grid_take(g);
    EXPECT_FALSE(f.haveExtremes);
    EXPECT_TRUE(f.haveRocof);
    // A dip of two cycles between two pages is seen by the next one.
    tsr::live_grid_cycle(g, fed.endMs + 20, true, 20408);  // 49.0 Hz
    tsr::live_grid_cycle(g, fed.endMs + 40, true, 20000);
    f = tsr::live_grid_take(g);
    EXPECT_NEAR(f.lowestHz, 49.0, 0.001);
    EXPECT_NEAR(f.highestHz, 50.0, 1e-9);
  }
}

TEST(LiveGrid, NoVoltageAndPausesVoidTheRocofButKeepTheGridTime) {
  tsr::LiveGrid g;
  tsr::live_grid_reset(g, 50);
  const Fed before = feed(g, 0.0, 2.0);
  ASSERT_TRUE(tsr::live_grid_take(g).haveRocof);
  tsr::live_grid_cycle(g, before.endMs + 20, false, 0);
  tsr::live_grid_cycle(g, before.endMs + 120, true, 20000);
  EXPECT_FALSE(tsr::live_grid_take(g).haveRocof);
  // Ten seconds without a cycle, then a second of them: the windows are not whole yet.
  const Fed after = feed(g, 0.0, 0.5, (before.endMs + 10000) * 1000);
  const tsr::LiveGridFigures f = tsr::live_grid_take(g);
  EXPECT_FALSE(f.haveRocof);
  EXPECT_NEAR(f.gridTimeS, (before.gridUs + after.gridUs) / 1e6, 1e-9);  // the pause adds nothing
}

}  // namespace
