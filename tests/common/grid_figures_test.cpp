// The RoCoF over 500 ms and the grid time gain of cycles gathered into 100 ms slices.
#include "common/grid_figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Cycles of a frequency that changes at a steady rate, cut into 100 ms slices at their
// ends: (cycles, duration) of each slice.
std::vector<std::pair<uint64_t, uint64_t>> ramp(double startHz, double hzPerS, int slices) {
  std::vector<std::pair<uint64_t, uint64_t>> out(static_cast<size_t>(slices));
  double t = 0;
  while (true) {
    const auto p = uint64_t(std::lround(1e6 / (startHz + hzPerS * t / 1e6)));
    t += double(p);
    const auto k = size_t(t / 100000);
    if (k >= out.size()) break;
    ++out[k].first;
    out[k].second += p;
  }
  return out;
}

TEST(GridFigures, RocofIsTheSlopeOnceBothWindowsAreWholeAndFaultsVoidThem) {
  const struct { double hzPerS; } cases[] = {{-0.2}, {0.0}, {0.5}};
  for (const auto& c : cases) {
    RocofWindow w;
    rocof_reset(&w);
    const auto slices = ramp(50.0, c.hzPerS, 40);
    int given = 0;
    for (size_t k = 0; k < slices.size(); ++k) {
      const bool fault = k == 20;  // a slice without voltage
      double rate = 0;
      const bool got = rocof_add_slice(&w, slices[k].first, slices[k].second, fault, &rate);
      // Whole windows from the tenth slice on, none for ten slices from the fault.
      EXPECT_EQ(got, k >= 9 && (k < 20 || k >= 30)) << k;
      if (!got) continue;
      ++given;
      EXPECT_NEAR(rate, c.hzPerS, 0.05) << k;  // a cycle more or less in a slice
    }
    EXPECT_EQ(given, 21);
  }
}

TEST(GridFigures, GridTimeGainsTheNominalPeriodLessEachCycles) {
  EXPECT_DOUBLE_EQ(grid_time_gain_us(50, 50 * 20000, 50), 0);
  EXPECT_DOUBLE_EQ(grid_time_gain_us(50, 50 * 20100, 50), -5000);  // slow: behind
  EXPECT_NEAR(grid_time_gain_us(60, 60 * 16600, 60), 60 * (1e6 / 60 - 16600), 1e-6);
  EXPECT_DOUBLE_EQ(cycles_hz(0, 0), 0);
  EXPECT_DOUBLE_EQ(cycles_hz(5, 100000), 50);
}

}  // namespace
