#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "tsr/measure/capture_clock.h"

namespace {

// A card at 48 kHz whose clock is off by ppm, polled every 20 ms by a process that wakes
// up late by up to lateMs and whose pointer moves a period of `period` frames at a time.
struct Card {
  double ppm, lateMs;
  int period;
};

TEST(CaptureClock, MeasuresTheCardsClockThroughLateWakeUpsAndCoarsePointers) {
  const Card cards[] = {{50, 0, 1}, {-87, 8, 480}, {100, 15, 1024}, {0, 3, 256}};
  for (const Card& card : cards) {
    std::mt19937 rng(5);
    std::exponential_distribution<double> late(1.0 / (card.lateMs + 1e-9));
    tsr::CaptureClock c;
    tsr::clock_init(c, 48000);
    const double rate = 48000 * (1 + card.ppm * 1e-6), start = 1000.0;
    for (double t = 0; t < 600; t += 0.02) {                                       // the ten minutes the fit spans
      double at = t + (card.lateMs > 0 ? std::min(late(rng), 50.0) / 1000.0 : 0);  // late by ms
      double frames = std::floor(at * rate / card.period) * card.period;
      tsr::clock_observe(c, tsr::HostTime{tsr::HostSeconds{start + at}}, frames);
      if (t > 2.5) { ASSERT_TRUE(tsr::clock_measured(c)); }
    }
    EXPECT_NEAR(tsr::clock_ppm(c), card.ppm, 1.0) << card.ppm << " ppm, late " << card.lateMs;
    // The moment of a frame, within a period of the card's pointer.
    double frame = 590.0 * rate;
    EXPECT_NEAR(tsr::clock_time_of(c, frame).time_since_epoch().count(), start + 590.0, 0.0005 + card.period / 48000.0)
        << card.ppm;
    // A new stream counts from 0 again; the measured error is kept until it is measured anew.
    tsr::clock_restart(c);
    EXPECT_FALSE(tsr::clock_measured(c));
    EXPECT_NEAR(tsr::clock_ppm(c), card.ppm, 1.0);
  }
}

}  // namespace
